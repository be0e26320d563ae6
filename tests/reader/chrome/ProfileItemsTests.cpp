/*
 * Tests how the player top bar's profile buttons load a user or learner picture and lay it out,
 * and how ProfilePictureLoader reads picture sizes from raw bytes. The fixture swaps the loader's
 * reader for a lambda that logs each requested URL and answers from an in-memory table, so the
 * tests can control what each read returns. The flow runs in order: a button is built showing a
 * named placeholder, a background read fetches the bytes, and the decoded image reaches the view
 * only when the main run loop runs. Reads, their logging and the served table are shared between
 * threads, so each access takes the fixture's mutex.
 */
#include "ChromeTestSupport.h"

#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/reader/chrome/ProfilePictureLoader.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"
#include "platform/ui/ImageView.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace lectoro::chrometest {
namespace {

// A PNG header of the given size; enough for the picture's size to be read.
std::string pngBytes(uint32_t width, uint32_t height)
{
    // Starts from the fixed 16-byte signature and chunk start, then appends the dimensions; the
    // explicit length of 16 is needed because the literal contains NUL bytes that would otherwise
    // end it.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Writes width, then height, each as four bytes, most significant first; a width of 300
    // becomes the bytes 0, 0, 1, 44.
    for (uint32_t value : { width, height }) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(char((value >> shift) & 0xFF));
    }
    bytes.append("\x08\x06\0\0\0", 5);
    return bytes;
}

class ProfilePictureTest : public ChromeTest {
protected:
    void SetUp() override
    {
        ChromeTest::SetUp();
        // Every read is logged before the lookup, so URLs that were never served still show up in
        // reads(); an unserved URL answers nullopt, which counts as a failed read.
        ProfilePictureLoader::setReader([this](const std::string& url) -> std::optional<std::string> {
            std::lock_guard lock(m_mutex);
            m_reads.push_back(url);
            auto found = m_pictures.find(url);
            if (found == m_pictures.end())
                return std::nullopt;
            return found->second;
        });
    }

    void TearDown() override
    {
        // Background reads still in flight call the lambda that captures this fixture, so they
        // must finish before the reader is cleared and the fixture is torn down.
        base::waitForBackgroundWork();
        ProfilePictureLoader::setReader({});
        ChromeTest::TearDown();
    }

    // A later call for the same URL replaces the bytes served for it.
    void serve(const std::string& url, std::string bytes)
    {
        std::lock_guard lock(m_mutex);
        m_pictures[url] = std::move(bytes);
    }

    // Returns a copy taken under the lock, so callers can inspect it while background reads keep
    // appending.
    std::vector<std::string> reads()
    {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

    // Lets the background reads finish and their results reach the views.
    static void settle()
    {
        uitest::runUntilSettled();
    }

    // Depth-first search that returns the first ImageView found in subview order, or null if there
    // is none.
    static std::shared_ptr<ui::ImageView> pictureIn(ui::View& view)
    {
        for (const auto& subview : view.subviews()) {
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(subview))
                return image;
            if (auto nested = pictureIn(*subview))
                return nested;
        }
        return nullptr;
    }

    static std::string imageName(const ui::ImageView& view)
    {
        return view.image() ? view.image()->name() : "<none>";
    }

    // The URL is stored on a fresh user; the button only reads it later, when it is built.
    std::shared_ptr<PlayerActionTopBar> barWithUser(const std::string& url)
    {
        auto bar = PlayerActionTopBar::create();
        auto user = LectoroUser::create();
        user->profilePicURL = url;
        bar->setUser(user);
        return bar;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_pictures;
    std::vector<std::string> m_reads;
};

// Checks that a finished background read does not touch the view until the main queue runs.
TEST_F(ProfilePictureTest, UserPictureReplacesThePlaceholderOnTheMainQueue)
{
    serve("https://example.test/me.png", pngBytes(64, 48));
    auto bar = barWithUser("https://example.test/me.png");
    auto item = bar->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
    auto picture = pictureIn(*item);
    ASSERT_TRUE(picture);
    // The placeholder is already set synchronously, before any read has completed.
    EXPECT_EQ(imageName(*picture), "User_Profile_Pic");

    // Finishing the read on its own leaves the placeholder in place; the new image arrives as work
    // posted to the main run loop.
    base::waitForBackgroundWork();
    EXPECT_EQ(imageName(*picture), "User_Profile_Pic") << "views change on the main queue only";
    // Draining the main loop applies the decoded 64 by 48 picture.
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->size(), ui::Size(64, 48));
}

// Covers an empty URL, an unserved URL, served but empty bytes and a malformed URL; each one must
// leave the placeholder showing.
TEST_F(ProfilePictureTest, FailedReadsKeepThePlaceholder)
{
    serve("https://example.test/empty.png", "");
    for (const char* url :
        { "", "https://example.test/missing.png", "https://example.test/empty.png", "not a url" }) {
        auto item = barWithUser(url)->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
        settle();
        EXPECT_EQ(imageName(*pictureIn(*item)), "User_Profile_Pic") << url;
    }
    // A bar that has no user at all also keeps the placeholder.
    auto noUser = PlayerActionTopBar::create()->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
    settle();
    EXPECT_EQ(imageName(*pictureIn(*noUser)), "User_Profile_Pic");
}

// Bytes that arrive but do not decode as a picture clear the image entirely, unlike a failed read,
// which keeps the placeholder.
TEST_F(ProfilePictureTest, ContentThatIsNoPictureLeavesAnEmptyPicture)
{
    serve("https://example.test/page.html", "<html>nope</html>");
    auto item
        = barWithUser("https://example.test/page.html")->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
    settle();
    EXPECT_FALSE(pictureIn(*item)->image());
}

// Two builds of the same bar issue two reads of the same URL, so results are not cached between
// builds; the URL is never served, so both reads fail.
TEST_F(ProfilePictureTest, EveryBuildReadsAgain)
{
    auto bar = barWithUser("https://example.test/me.png");
    bar->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
    bar->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
    settle();
    EXPECT_EQ(reads(), (std::vector<std::string>(2, "https://example.test/me.png")));
}

// Only a weak reference to the picture outlives the scope, so the test can check what holds the
// view alive.
TEST_F(ProfilePictureTest, AViewGoneBeforeTheReadEndsIsLeftAlone)
{
    serve("https://example.test/me.png", pngBytes(10, 10));
    std::weak_ptr<ui::ImageView> weakPicture;
    {
        auto bar = barWithUser("https://example.test/me.png");
        auto item = bar->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
        weakPicture = pictureIn(*item);
    }
    // The read is still pending, yet the view has already been freed; the pending read must not
    // hold a strong reference to it.
    EXPECT_TRUE(weakPicture.expired()) << "the read does not keep the view alive";
    // Lets the orphaned read finish, so its result is delivered after the view has gone.
    settle();
}

// Changing the URL after the build has no effect: only the URL present at build time is read.
TEST_F(ProfilePictureTest, TheUserIsReadWhenTheButtonIsBuilt)
{
    serve("https://example.test/first.png", pngBytes(1, 1));
    auto bar = barWithUser("https://example.test/first.png");
    bar->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
    bar->user()->profilePicURL = "https://example.test/second.png";
    settle();
    EXPECT_EQ(reads(), (std::vector<std::string> { "https://example.test/first.png" }));
}

// The expected size, corner radius and horizontal centre constant of the picture for one device.
struct ButtonGeometryCase {
    Device device;
    double size;
    double radius;
    double centreOffset;
};

// The phone radius of 14.7 is half of the 29.4 size; on a pad the picture sits 6 points left of
// centre.
TEST_F(ProfilePictureTest, UserButtonGeometry)
{
    for (const auto& c : { ButtonGeometryCase { Device::Phone, 29.4, 14.7, 0 },
             ButtonGeometryCase { Device::Pad, 32.4, 16.3, -6 } }) {
        useDevice(c.device);
        auto item = PlayerActionTopBar::create()->getTopBarPlayerButtonForProfilewithThemeVO(m_theme);
        EXPECT_EQ(item->tag(), PlayerItemProfile);
        EXPECT_EQ(item->accessibilityIdentifier(), "playerItemProfile");
        EXPECT_EQ(item->accessibilityLabel(), spoken("UserProfileButton"));
        auto picture = pictureIn(*item);
        EXPECT_EQ(constantOf(*picture, ui::LayoutAttribute::Width), c.size);
        EXPECT_EQ(constantOf(*picture, ui::LayoutAttribute::Height), c.size);
        EXPECT_EQ(constantOf(*picture, ui::LayoutAttribute::CenterX), c.centreOffset);
        EXPECT_EQ(constantOf(*picture, ui::LayoutAttribute::CenterY), 0.0);
        EXPECT_EQ(picture->layer()->cornerRadius(), c.radius);
        EXPECT_EQ(picture->layer()->borderWidth(), 1.0);
        EXPECT_EQ(picture->layer()->borderColor(), ThemeColors::topIcons());
        EXPECT_TRUE(picture->clipsToBounds());
    }
}

// The learner button takes its URL as an argument, not from a user, and pins the picture 10 points
// inside the trailing edge instead of centring it.
TEST_F(ProfilePictureTest, LearnerButtonKeepsToTheTrailingEdge)
{
    serve("https://example.test/learner.png", pngBytes(5, 5));
    for (const auto& c : { ButtonGeometryCase { Device::Phone, 30, 15, 0 },
             ButtonGeometryCase { Device::Pad, 32.4, 16.3, 0 } }) {
        useDevice(c.device);
        auto item = PlayerActionTopBar::create()->getTopBarPlayerButtonForStudentProfilewithThemeVO(
            m_theme, "https://example.test/learner.png");
        auto picture = pictureIn(*item);
        // The learner button uses a different placeholder name from the user button.
        EXPECT_EQ(imageName(*picture), "ArdentUser_Profile_Pic");
        EXPECT_EQ(constantOf(*picture, ui::LayoutAttribute::Width), c.size);
        EXPECT_EQ(constantOf(*picture, ui::LayoutAttribute::Trailing), -10.0);
        EXPECT_FALSE(constantOf(*picture, ui::LayoutAttribute::CenterX));
        EXPECT_EQ(picture->layer()->cornerRadius(), c.radius);
        // After settling, the served 5 by 5 picture has replaced the placeholder.
        settle();
        EXPECT_EQ(picture->image()->size(), ui::Size(5, 5));
    }
}

// The learner view wraps a single container holding the picture and three labels, sized 150 by 35
// on a phone.
TEST_F(ProfilePictureTest, LearnerViewShowsPositionCountAndName)
{
    auto item = PlayerActionTopBar::create()->getTopBarPlayerButtonForStudentProfileViewWithThemeVO(
        m_theme, "https://example.test/learner.png", "Ada Fennick", 12, 3);
    EXPECT_EQ(item->tag(), PlayerItemProfile);
    ASSERT_EQ(item->subviews().size(), 1u);
    auto container = item->subviews()[0];
    EXPECT_EQ(constantOf(*container, ui::LayoutAttribute::Width), 150.0);
    EXPECT_EQ(constantOf(*container, ui::LayoutAttribute::Height), 35.0);
    EXPECT_EQ(constantOf(*container, ui::LayoutAttribute::Leading), 5.0);
    EXPECT_EQ(container->layer()->borderColor(), ui::Color::lightGray());
    EXPECT_EQ(container->layer()->cornerRadius(), 5.0);

    std::vector<std::string> texts;
    for (const auto& subview : container->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(subview))
            texts.push_back(label->text());
    }
    // The count is passed before the position, so the arguments 12 and 3 read as "3 / 12".
    EXPECT_EQ(texts, (std::vector<std::string> { "7", localized("LEARNER") + " 3 / 12", "Ada Fennick" }));
    // The learner and name lines sit at subview indices 2 and 3, so these checks depend on the
    // order the container adds its subviews.
    auto learnerLine = std::dynamic_pointer_cast<ui::Label>(container->subviews()[2]);
    EXPECT_EQ(learnerLine->font().pointSize(), 8.0);
    EXPECT_EQ(learnerLine->textColor(), ui::Color::lightGray());
    auto nameLine = std::dynamic_pointer_cast<ui::Label>(container->subviews()[3]);
    EXPECT_EQ(nameLine->textColor(), ThemeColors::penIcons());
    EXPECT_EQ(constantOf(*nameLine, ui::LayoutAttribute::Bottom), -2.0);
    EXPECT_EQ(constantOf(*pictureIn(*item), ui::LayoutAttribute::Width), 30.0);
}

// On a pad the container grows to 230 by 40 and the picture to 32, and the label at index 1 is the
// drop-down with its own font and size.
TEST_F(ProfilePictureTest, LearnerViewOnATablet)
{
    useDevice(Device::Pad);
    auto item = PlayerActionTopBar::create()->getTopBarPlayerButtonForStudentProfileViewWithThemeVO(
        m_theme, "", "B", 2, 1);
    auto container = item->subviews()[0];
    EXPECT_EQ(constantOf(*container, ui::LayoutAttribute::Width), 230.0);
    EXPECT_EQ(constantOf(*container, ui::LayoutAttribute::Height), 40.0);
    EXPECT_EQ(constantOf(*container, ui::LayoutAttribute::Leading), 10.0);
    EXPECT_EQ(constantOf(*pictureIn(*item), ui::LayoutAttribute::Width), 32.0);
    auto dropDown = std::dynamic_pointer_cast<ui::Label>(container->subviews()[1]);
    EXPECT_EQ(dropDown->font().pointSize(), 20.0);
    EXPECT_EQ(constantOf(*dropDown, ui::LayoutAttribute::Width), 28.0);
    EXPECT_EQ(constantOf(*dropDown, ui::LayoutAttribute::Trailing), -5.0);
}

// A case expects an image exactly when it lists a size, and that size must match the one carried
// by the header.
TEST(ProfilePictureLoaderTest, ReadsPictureSizesFromTheirHeaders)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<ui::Size> size;
    };
    const std::string gif = std::string("GIF89a") + std::string("\x20\x00\x10\x00", 4);
    const std::string jpeg = std::string("\xFF\xD8", 2) + std::string("\xFF\xE0\x00\x04\x00\x00", 6)
        + std::string("\xFF\xC0\x00\x11\x08\x00\x30\x00\x40", 9);
    // The truncated PNG keeps 20 of the 29 bytes that pngBytes produces: the width survives but
    // the height is cut off, so no size can be read.
    const Case cases[] = {
        { "png", pngBytes(300, 200), ui::Size(300, 200) },
        { "gif", gif, ui::Size(32, 16) },
        { "jpeg", jpeg, ui::Size(64, 48) },
        { "truncated png", pngBytes(1, 1).substr(0, 20), std::nullopt },
        { "jpeg without frame", std::string("\xFF\xD8\xFF\xE0\x00\x02", 6), std::nullopt },
        { "jpeg with a zero-length segment", std::string("\xFF\xD8\xFF\xE0\x00\x00\xFF\xC0", 8),
            std::nullopt },
        { "text", "hello", std::nullopt },
        { "empty", "", std::nullopt },
    };
    // The second argument is a name given to the image; it plays no part in decoding.
    for (const auto& c : cases) {
        auto image = ProfilePictureLoader::imageFromData(c.bytes, "x");
        EXPECT_EQ(image != nullptr, c.size.has_value()) << c.name;
        if (image && c.size) {
            EXPECT_EQ(image->size(), *c.size) << c.name;
        }
    }
}

// Uses the loader's built-in reader, not the fixture's fake one, to check which URL schemes it
// loads.
TEST(ProfilePictureLoaderTest, DefaultReaderTakesFileURLsOnly)
{
    uitest::UIScope scope;
    // Naming the folder after the process id keeps test runs in parallel processes from sharing
    // files.
    const auto folder
        = std::filesystem::temp_directory_path() / ("lectoro-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "me.png";
    {
        std::ofstream out(path, std::ios::binary);
        out << pngBytes(7, 9);
    }
    // Passing an empty reader brings back the default reader, which this test depends on.
    ProfilePictureLoader::setReader({});
    auto fromFile = ui::ImageView::create();
    ProfilePictureLoader::load(fromFile, "file://" + path.string());
    auto fromNetwork = ui::ImageView::create();
    // The network view starts with the placeholder, so a refused https read can be seen to leave
    // it unchanged.
    fromNetwork->setImage(ProfilePictureLoader::placeholder("User_Profile_Pic"));
    ProfilePictureLoader::load(fromNetwork, "https://example.test/me.png");
    uitest::runUntilSettled();
    ASSERT_TRUE(fromFile->image());
    EXPECT_EQ(fromFile->image()->size(), ui::Size(7, 9));
    EXPECT_EQ(fromNetwork->image()->name(), "User_Profile_Pic");
    // Removes the temporary folder together with the picture written into it.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace lectoro::chrometest
