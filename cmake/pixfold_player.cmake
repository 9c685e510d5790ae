# The player of packed animations as the target pixfold::player, compiled
# from its C sources in the project that links it, with that project's
# compiler and flags, so that a firmware build compiles it for its own
# processor. The caller sets PIXFOLD_PLAYER_DIR to the folder that holds
# pixfold_player.h and pixfold_player.c; the project needs C enabled.
if(NOT TARGET pixfold::player)
    add_library(pixfold_player STATIC "${PIXFOLD_PLAYER_DIR}/pixfold_player.c")
    target_include_directories(pixfold_player PUBLIC "${PIXFOLD_PLAYER_DIR}")
    set_target_properties(pixfold_player PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
    add_library(pixfold::player ALIAS pixfold_player)
endif()
unset(PIXFOLD_PLAYER_DIR)
