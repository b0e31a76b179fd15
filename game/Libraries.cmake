# --- the client's service layer (game/online/service) ---
include(${CMAKE_CURRENT_SOURCE_DIR}/online/service/Libraries.cmake)
