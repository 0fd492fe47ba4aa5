// The start screen's built-in pictures, 128 x 128 PNG images rendered from
// the SVG sources in pictures/ when the client is built.
#pragma once

#include <cstddef>

extern const unsigned char launch_picture_connecting[];
extern const size_t launch_picture_connecting_size;
extern const unsigned char launch_picture_delete[];
extern const size_t launch_picture_delete_size;
extern const unsigned char launch_picture_information[];
extern const size_t launch_picture_information_size;
extern const unsigned char launch_picture_logo[];
extern const size_t launch_picture_logo_size;
extern const unsigned char launch_picture_person[];
extern const size_t launch_picture_person_size;
extern const unsigned char launch_picture_plus[];
extern const size_t launch_picture_plus_size;
extern const unsigned char launch_picture_update[];
extern const size_t launch_picture_update_size;
extern const unsigned char launch_picture_warning[];
extern const size_t launch_picture_warning_size;
