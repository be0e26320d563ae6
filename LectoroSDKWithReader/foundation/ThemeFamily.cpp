/*
 * Holds the two tables that theme loading reads: each family's key paths and every property's
 * descriptor. Each family has three paths, tried in the host file, in the default as a fallback,
 * and in the default for a default-only build. A missing path means that source is never asked for
 * that family. Both tables are built once on first use and then only read.
 */
#include "LectoroSDKWithReader/foundation/ThemeFamily.h"

#include <array>

namespace lectoro {

namespace {

ThemeKeyPath dayMode(const char* family)
{
    return { "Reader", "DayMode", family };
}

// The array is sized by None, so None must stay the last enumerator; any family not assigned below
// keeps empty paths.
std::array<ThemeFamilyPaths, static_cast<size_t>(ThemeFamily::None) + 1> makeFamilies()
{
    std::array<ThemeFamilyPaths, static_cast<size_t>(ThemeFamily::None) + 1> f;
    // Same gives one path for all three uses, host, fallback and default-only.
    auto same = [](ThemeKeyPath p) { return ThemeFamilyPaths { p, p, p }; };
    f[size_t(ThemeFamily::Main)] = same(dayMode("main"));
    f[size_t(ThemeFamily::TableOfContents)] = same(dayMode("tableofcontents"));
    f[size_t(ThemeFamily::MyData)] = same(dayMode("MyData"));
    // The bookmark pop-up borrows the My Data colours when the host does not style it.
    f[size_t(ThemeFamily::Bookmark)] = { dayMode("Bookmark"), dayMode("MyData"), dayMode("Bookmark") };
    f[size_t(ThemeFamily::Search)] = same(dayMode("Search"));
    f[size_t(ThemeFamily::Pentool)] = same(dayMode("Pentool"));
    f[size_t(ThemeFamily::ThumbnailSlider)] = same(dayMode("Thumbnail_Slider"));
    f[size_t(ThemeFamily::Note)] = same(dayMode("Note"));
    f[size_t(ThemeFamily::Share)] = same(dayMode("Share"));
    f[size_t(ThemeFamily::Comments)] = same(dayMode("Comments"));
    // Host-only when a host file is given; the default is read only without one.
    f[size_t(ThemeFamily::FontSettings)] = { dayMode("FontSettings"), std::nullopt, dayMode("FontSettings") };
    f[size_t(ThemeFamily::TeacherSettings)] = same(dayMode("Teacher_Settings"));
    f[size_t(ThemeFamily::TeacherStudentList)] = { dayMode("Teacher_studentlist"), dayMode("Teacher_Settings"), dayMode("Teacher_studentlist") };
    // This path is only used in the host file: with no fallback and no default-only path, its
    // properties stay absent unless the host sets them.
    f[size_t(ThemeFamily::TeacherSettingsStudentList)] = { ThemeKeyPath { "Reader", "DayMode", "Teacher_Settings", "Teacher_studentlist" }, std::nullopt, std::nullopt };
    // The text annotation keys sit at the document's top level, not under Reader/DayMode, and a
    // default-only build leaves them untouched.
    f[size_t(ThemeFamily::TextAnnotation)] = { ThemeKeyPath { "Text_Annotation" }, ThemeKeyPath { "Text_Annotation" }, std::nullopt };
    f[size_t(ThemeFamily::Highlight)] = { dayMode("Highlight"), dayMode("Highlight"), std::nullopt };
    // The host writes glossary keys straight into "Reader"; the default keeps them apart.
    f[size_t(ThemeFamily::Glossary)] = { ThemeKeyPath { "Reader" }, ThemeKeyPath { "Markup_Glossary" }, ThemeKeyPath { "Markup_Glossary" } };
    f[size_t(ThemeFamily::None)] = { std::nullopt, std::nullopt, std::nullopt };
    return f;
}

} // namespace

const ThemeFamilyPaths& themeFamilyPaths(ThemeFamily family)
{
    // The function-local static is built once, even with concurrent first calls; the family is
    // used as an index without a bounds check.
    static const auto families = makeFamilies();
    return families[static_cast<size_t>(family)];
}

const std::vector<ThemePropertyDescriptor>& themePropertyDescriptors()
{
    // The descriptors follow the table's entry order, which the index-based loops in LXMVThemeVO
    // rely on.
    static const std::vector<ThemePropertyDescriptor> descriptors = {
#define LECTORO_THEME_PROPERTY(name, setter, kind, family, path) { #name, ThemeKind::kind, ThemeFamily::family, path },
#include "LectoroSDKWithReader/foundation/ThemePropertyTable.h"
    };
    return descriptors;
}

} // namespace lectoro
