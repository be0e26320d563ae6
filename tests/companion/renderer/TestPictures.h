#pragma once

// Pictures a test book shows: PNG files of one colour, written with Cairo.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace companiontest {

inline void writeColourPicture(const std::filesystem::path& path, int width, int height, double red, double green, double blue)
{
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    cairo_t* context = cairo_create(surface.get());
    cairo_set_source_rgb(context, red, green, blue);
    cairo_paint(context);
    cairo_destroy(context);
    ASSERT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
}

} // namespace companiontest
