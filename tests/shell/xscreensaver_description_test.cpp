// XScreenSaver's description of the hack: well-formed, and every argument it can pass is one
// the saver's command line takes.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <glib.h>
#include <sstream>
#include <string>
#include <vector>

namespace shell {
namespace {

struct Description {
    std::vector<std::string> arguments;  // every arg, arg-set and arg-unset, "%" filled in
    std::vector<std::string> elements;
};

void on_start(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values, gpointer data, GError**)
{
    auto& d = *static_cast<Description*>(data);
    d.elements.emplace_back(element);
    std::string low, high;
    for (int i = 0; names[i] != nullptr; ++i) {
        const std::string name = names[i];
        if (name == "low") low = values[i];
        if (name == "high") high = values[i];
    }
    for (int i = 0; names[i] != nullptr; ++i) {
        const std::string name = names[i];
        if (name != "arg" && name != "arg-set" && name != "arg-unset") continue;
        std::string arg = values[i];
        if (const auto at = arg.find('%'); at != std::string::npos) {
            // A slider passes any value of its range: both ends.
            for (const std::string& value : {low, high}) d.arguments.push_back(std::string(arg).replace(at, 1, value));
        } else {
            d.arguments.push_back(arg);
        }
    }
}

TEST(XScreenSaverDescription, IsWellFormedAndEveryOptionIsARealSwitch)
{
    std::ifstream file(VISTALOOM_SOURCE_DIR "/resources/desktop/vistaloom.xml");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    Description description;
    GMarkupParser parser{};
    parser.start_element = on_start;
    GMarkupParseContext* context = g_markup_parse_context_new(&parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &description, nullptr);
    GError* error = nullptr;
    const std::string xml = text.str();
    const bool parsed = g_markup_parse_context_parse(context, xml.c_str(), static_cast<gssize>(xml.size()), &error) &&
                        g_markup_parse_context_end_parse(context, &error);
    g_markup_parse_context_free(context);
    ASSERT_TRUE(parsed) << (error != nullptr ? error->message : "");
    ASSERT_FALSE(description.elements.empty());
    EXPECT_EQ(description.elements.front(), "screensaver");

    // The hack's fixed arguments plus each option's, as XScreenSaver would run it.
    ASSERT_FALSE(description.arguments.empty());
    EXPECT_EQ(description.arguments.front(), "-root");
    for (const std::string& arg : description.arguments) {
        SCOPED_TRACE(arg);
        std::vector<std::string> words = {"-root"};
        std::istringstream split(arg);
        for (std::string w; split >> w;) words.push_back(w);
        std::vector<const char*> argv;
        for (const std::string& w : words) argv.push_back(w.c_str());
        const LaunchOptions options = parse_arguments(argv, nullptr);
        EXPECT_TRUE(options.error.empty()) << options.error;
        EXPECT_EQ(options.switches.mode, SaverMode::Test);
    }
    // The options a user sees: picture position, volume and mute.
    EXPECT_EQ(description.arguments, (std::vector<std::string>{"-root", "--picture-position stretch", "--picture-position fit",
                                                               "--picture-position fill", "--volume 0", "--volume 100", "--mute"}));
}

}  // namespace
}  // namespace shell
