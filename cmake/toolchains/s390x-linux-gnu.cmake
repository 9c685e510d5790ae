# IBM Z Linux, a big-endian machine, with Debian's cross compiler:
# apt-get install g++-s390x-linux-gnu qemu-user-static
# With qemu-user the tests run on this machine as well.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(PIXFOLD_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
