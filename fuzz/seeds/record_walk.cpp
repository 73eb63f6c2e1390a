#include "seed_writer.h"

#include "RecordWalkActs.h"

#include <string>

namespace
{

// Walks drawn as the model test draws them, of every kind of act, short enough for the fuzzer to vary.
const SeedRegistration registration("record_walk",
                                    [](SeedSink& sink)
                                    {
                                        for (std::uint64_t seed = 1; seed <= 8; ++seed)
                                            sink.add("walk_" + std::to_string(seed),
                                                     record_walk::ToBytes(record_walk::Draw(seed, 24)));
                                    });

} // namespace
