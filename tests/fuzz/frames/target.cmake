# The service's MessagePack frame decoder (every frame a peer sends goes through it first).
billiards_fuzz_target(frames
  SOURCES game/online/service/Codec.cpp game/online/service/Value.cpp)
