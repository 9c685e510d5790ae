// What a replacing write carries over from the file it replaces to the new
// file that takes its place.
#pragma once

#include <sys/stat.h>

namespace pixfold {

// Gives the new file `to` the owner, group and, on Linux, the extended
// attributes (the access control list among them) of the old file `from`,
// whose status is `old`, and into `mode` the permission bits to give it once
// its content is written (writing it clears the set-ID bits). The owner and
// the group are each kept as far as the system lets them be: a group member
// keeps the group of a file whose owner only root may give. A set-user-ID
// bit is kept only with the owner and a set-group-ID bit only with the group.
// False when an extended attribute cannot be carried over; the file should
// then be written in place instead.
bool carry_over_attributes(int from, int to, const struct stat& old, mode_t& mode);

}  // namespace pixfold
