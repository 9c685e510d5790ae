/*
 * Chains the two stages: the picture is resampled to grey levels, which are then toned and lit.
 */
#include "pixfold/prepare.hpp"

namespace pixfold {

PrepareStatus prepare_picture(const RgbaPicture& picture, const PrepareOptions& options, LitPicture& lit)
{
    GreyPicture grey;
    const PrepareStatus status = resample_picture(picture, options, grey);
    if (status == PrepareStatus::ok) {
        // On any other status `lit` is left untouched.
        light_picture(grey, options.tone, lit);
    }
    return status;
}

}  // namespace pixfold
