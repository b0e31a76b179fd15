# The JSON records: every J_ record, U_GameType and the build settings, read from arbitrary text.
find_package(nlohmann_json 3.11 REQUIRED)
billiards_fuzz_target(records
  SOURCES game/online/records/*.cpp game/online/US_Settings.cpp engine/core/Log.cpp engine/math/Random.cpp
          engine/storage/Assets.cpp engine/storage/AtomicFile.cpp
  LIBRARIES nlohmann_json::nlohmann_json)
