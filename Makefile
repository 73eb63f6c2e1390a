# Front door of the suite: `make run` and `make test` set up everything they need.

PACKAGES := build-essential cmake ninja-build ccache pkg-config \
	libgtest-dev libgmock-dev libbenchmark-dev \
	libturbojpeg0-dev libjpeg62-turbo-dev libfftw3-dev nettle-dev \
	qt6-base-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core \
	unixodbc unixodbc-dev libsqliteodbc sqlite3 \
	libacl1-dev acl libblkid-dev \
	libisofs-dev libburn-dev libisoburn-dev \
	imagemagick

JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build test release run bench format clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(DEBUG_DIR)/build.ninja:
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON

build: deps $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)

test: build
	cd $(DEBUG_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BENCH=ON

release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	./scripts/run-main.sh $(RELEASE_DIR)

bench: release
	./scripts/run-benchmarks.sh $(RELEASE_DIR)

format:
	find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf build
