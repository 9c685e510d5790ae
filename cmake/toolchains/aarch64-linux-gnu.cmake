# 64-bit Arm Linux (a 64-bit Raspberry Pi OS, for one) with Debian's cross
# compiler: apt-get install g++-aarch64-linux-gnu qemu-user-static
# With qemu-user the tests run on this machine as well.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PIXFOLD_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
