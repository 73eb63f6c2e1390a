# Front door of the suite: `make run` and `make test` set up everything they need.

PACKAGES := build-essential cmake ninja-build ccache pkg-config \
	libgtest-dev libgmock-dev libbenchmark-dev \
	libturbojpeg0-dev libjpeg62-turbo-dev libfftw3-dev nettle-dev \
	qt6-base-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core \
	unixodbc unixodbc-dev libsqliteodbc sqlite3 \
	libacl1-dev acl libblkid-dev \
	libisofs-dev libburn-dev libisoburn-dev xorriso libiso9660-dev \
	imagemagick poppler-utils xvfb x11-utils clang-format lld libxcb1-dev

# Only the clang builds (make test-clang, make fuzz) need these; CI's test run does not.
CLANG_PACKAGES := clang-16 libclang-rt-16-dev

JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
CLANG_DIR := build/clang
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: scanbench deps clang-deps install-packages build test stress road sweep test-clang tsan fuzz release run bench format format-check clean

deps:
	@$(MAKE) -s install-packages WANTED="$(PACKAGES)"

clang-deps: deps
	@$(MAKE) -s install-packages WANTED="$(CLANG_PACKAGES)"

install-packages:
	@missing=$$(for p in $(WANTED); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# Line tables are all a sanitizer's report needs: the test tree builds and links faster without full debug
# information (configure with -DCMAKE_CXX_FLAGS_DEBUG=-g to step through variables in a debugger). The code under
# test is optimised a little, as the sanitizers advise, which halves the suite's run for a few percent more
# build; the tests' own files stay unoptimised. Each folder's test files compile in batches into one program, so
# the headers they share are parsed once per batch. Programs no test runs (the hosts, the tools' command lines,
# the fuzz seed writer) are left out of this tree's build.
$(DEBUG_DIR)/build.ninja:
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_TEST_UNITY=ON \
		-DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1"

build: deps $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)

# The sampled fault sweep takes most of the suite's processor time: on a machine of one or two processors
# make test samples a third of its runs (make sweep runs them all).
SWEEP_SAMPLE ?= $(shell [ "$$(nproc)" -le 2 ] && echo 108 || echo 306)

test: build
	cd $(DEBUG_DIR) && TQ_SWEEP_SAMPLE=$(SWEEP_SAMPLE) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -LE road

# The suite several rounds on a loaded machine (not part of make test): more test jobs than processors and a
# busy loop on every processor; it names the tests that failed in each round. STRESS_ROUNDS rounds (5),
# STRESS_HOGS busy loops (one per processor), STRESS_JOBS test jobs (twice the processors), STRESS_FUZZ=0
# leaves out the fuzz targets' short run. See scripts/stress.sh.
stress: build
	./scripts/stress.sh $(DEBUG_DIR)

# The road on every simulated film, each photo compared with its picture (make test runs a sample): long.
road: build
	cd $(DEBUG_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 10000000 -L road

# The fault sweep with a fault at every exchange of its prescan and scan (make test runs a sample): long.
sweep: build
	cd $(DEBUG_DIR) && TQ_SWEEP=all ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 10000000 -L sweep

# The suite built by clang with AddressSanitizer + UBSan, whose one-definition
# check g++'s lacks. Not part of `make test`.
$(CLANG_DIR)/build.ninja:
	cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON \
		-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16

test-clang: clang-deps $(CLANG_DIR)/build.ninja
	cmake --build $(CLANG_DIR) -j $(JOBS)
	cd $(CLANG_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600

# The threaded parts under ThreadSanitizer: tracer, cycle and loop threads, row threads, copy thread,
# events, threads, timers and window queues, the virtual clock, two scanners at once, the scan
# pages whose window thread drives the driver's worker, the diagnostics' image catches, the carrier
# changed under the host's calls while the worker watches it, the image name pattern set while a scan saves its
# photos. Not part of `make test`.
TSAN_TESTS := platform_ClockTest platform_SyncTest platform_ThreadTest platform_TimerTest platform_RowSlicesTest \
	platform_WindowTest toolbase_CopieFichiersThreadTest toolbase_CycleThreadTest \
	scannersim_SimClockTest tq4400_BoucleThreadTest tq4400_TracerTest tq4400_TracerVerrouTest \
	orbelbridge_ThreadOrbelTest orbelbridge_OrbelScannerV1Test tq4400_TwoScannersTest \
	scanbench_measure_FftMagnitudeTest tq4400_ZScanAnnulationTest \
	scanbench_pages_ScanUserPageTest scanbench_pages_ScanPageTest scanbench_pages_views_ScanPagesVueTest \
	scanbench_diag_CapturesTest tq4400_ScanProcessTest tq4400_CycleScannerThreadTest \
	spk_ThreadedRemovalTest xspk_ThreadedRepairTest tq4400_ZScanPasseVueTest \
	tq4400_ZScanNomsTest
# Qt and GLib are not instrumented: see the file. The scan pages' tests run their films for a quarter of an
# hour under the runtime, hence the longer timeout.
TSAN_RUN_OPTIONS := suppressions=$(CURDIR)/cmake/tsan-suppressions.txt
empty :=
space := $(empty) $(empty)

$(TSAN_DIR)/build.ninja:
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_TSAN=ON

tsan: deps $(TSAN_DIR)/build.ninja
	TSAN_OPTIONS="$(TSAN_RUN_OPTIONS)" cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $(TSAN_RUN_OPTIONS)" \
		ctest --output-on-failure -j $(JOBS) --timeout 3600 -R '^($(subst $(space),|,$(strip $(TSAN_TESTS))))$$'

# Every fuzz target (or those named in FUZZ_TARGETS) for FUZZ_SECONDS each.
$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
		-DTQ_SANITIZE=ON -DTQ_FUZZ=ON -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16

fuzz: clang-deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	./fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BENCH=ON

release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Only what the scan loads: the libraries, the partner stand-ins and zscan. The photos go to out/, with
# a contact sheet of them all in out/contact-sheet.jpg.
run: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target run_programs
	./scripts/run-main.sh $(RELEASE_DIR)
	./scripts/contact-sheet.sh out

# scanbench on a data root laid out from data/ (SCANBENCH_ROOT, default build/scanbench-root)
# and the default simulated scanner, with the simulated modules' firmware images the build
# made; SCANBENCH_ARGS are its parameters. The scanner's bench panel (BenchPanel.ini in the
# root) is where the person at the bench turns its switches and changes its carrier.
SCANBENCH_ROOT ?= build/scanbench-root
SCANBENCH_ARGS ?= Login=tec Language=english
scanbench: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target run_programs scanbench module_images diag_help
	./scanbench/app/lay-out-root.sh $(SCANBENCH_ROOT) . $(RELEASE_DIR)/module-images $(RELEASE_DIR)/Help
	cp -n data/sim/BenchPanel.ini $(SCANBENCH_ROOT)/
	@echo "Bench panel of the simulated scanner: $(abspath $(SCANBENCH_ROOT))/BenchPanel.ini"
	TQ4400_ROOT=$(abspath $(SCANBENCH_ROOT)) TQ4400_BENCH_PANEL=$(abspath $(SCANBENCH_ROOT))/BenchPanel.ini \
		TQ4400_FILMS=$${TQ4400_FILMS:-$(abspath data/sim)} $(RELEASE_DIR)/bin/scanbench $(SCANBENCH_ARGS)

# The defect-removal benchmarks compare with OpenCV's inpainting, the bitmap library's with its
# resize: only this target installs them, and the release tree is configured again so that they find them.
BENCH_PACKAGES := libopencv-photo-dev libopencv-imgproc-dev

bench: deps
	@missing=$$(for p in $(BENCH_PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	./scripts/run-benchmarks.sh $(RELEASE_DIR)

SOURCES_TO_FORMAT = find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0

format:
	$(SOURCES_TO_FORMAT) | xargs -0 -r -P $(JOBS) -n 40 clang-format -i

# Fails, naming the files, where a source differs from the checked-in .clang-format;
# `make format` mends them.
format-check: deps
	@bad=$$($(SOURCES_TO_FORMAT) | xargs -0 -r -P $(JOBS) -n 40 clang-format --dry-run --Werror 2>&1 \
		| grep -o '^[^ :]*:[0-9]*:[0-9]*: error: code should be clang-formatted' | cut -d: -f1 | sort -u); \
	if [ -n "$$bad" ]; then echo "Not formatted (make format mends them):"; echo "$$bad"; exit 1; fi; \
	echo "format-check: every source follows .clang-format"

clean:
	rm -rf build
