// The option table as a whole: the template it makes, and every option
// coming back the same from the command line through a saved icon.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/configuration_tool_types.h"
#include "config/option_table.h"
#include "config/stored_password.h"
#include "option_set.h"

namespace {

std::string describe(const OptionSet &set) {
    return describeOptions(set.host, set.port, set.password, set.viewer, set.protocol);
}

// The words that give a row a value away from its default (and the option
// it is saved with, when it is saved only with another).
std::vector<std::string> wordsFor(const OptionRow &row) {
    static const std::map<std::string, std::string> texts = {
        {"HOST", "server.example"},  {"PASS", "secret"},           {"FONTNAME", "Sans.font"},
        {"SECURITY", "VncAuth,None"}, {"USER", "someone"},          {"X509CA", "authorities.pem"},
        {"VIA", "me@gateway.example:2222"}};
    std::vector<std::string> words;
    if (row.savedWith != nullptr) {
        const OptionRow &with = kOptionRows[findOptionRow(row.savedWith)];
        words = wordsFor(with);
    }
    switch (row.kind) {
    case OptionKind::kSwitch: words.push_back(row.name); break;
    // Seven is a good value for every number, and no default.
    case OptionKind::kNumber: words.push_back(std::string(row.name) + "=7"); break;
    case OptionKind::kText:
    case OptionKind::kKeywordText: {
        std::string text;
        if (std::strcmp(row.name, "SPASS") == 0) {
            char stored[kStoredPasswordCapacity];
            encodePassword("stored", stored);
            text = stored;
        } else {
            text = texts.at(row.name);
        }
        words.push_back(std::string(row.name) + "=" + text);
        break;
    }
    }
    return words;
}

TEST(OptionTable, TheTemplateIsTheCommandLinesOwn) {
    EXPECT_STREQ(kOptionTemplate,
                 "HOST,PORT/N,PASS,SPASS,ENCODERID/N,ASKMODEID/S,MODEID/N,DEPTH/N,SERVERSCALE/N,ZLIB/N,JPEG/N,"
                 "AMIGACURSOR=CURSOR/S,NOLOCALCURSOR=NOLOCAL/S,NOCOPYRECT/S,NOREPORTMOUSE/S,NOCLIPBOARD/S,NOPRIMARY/S,"
                 "NODISPLAY/S,WINDOW/S,TOOLBAR/S,SCREENBAR/S,KBEMUL/S,NOLAMIGAKEY/S,NOSHARED/S,VIEWONLY/S,OVERLAY/N,"
                 "SCALE/S,SMOOTH/S,ICONIFY/S,LEFT/N,TOP/N,WIDTH/N,HEIGHT/N,FONTNAME,FONTSIZE/N,SECURITY/K,USER/K,"
                 "X509CA/K,CRYPT,FLAG/S,LISTEN/S,VIA/K,REMOTERESIZE/S,NOTHREADS/S");
}

TEST(OptionTable, EveryRowHasAPlaceForItsValueOrAHook) {
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow &row = kOptionRows[i];
        EXPECT_TRUE(row.field.present() || row.take != nullptr || row.finish != nullptr) << row.name;
    }
}

TEST(OptionTable, EveryOptionComesBackTheSameFromASavedIcon) {
    PrivateSettings settings;
    char host[kHostCapacity], password[kPasswordCapacity];
    ULONG port = 0;
    ViewerOptions viewer{};
    ProtocolOptions protocol{};
    setOptionDefaults(host, &port, password, &viewer, &protocol);
    const std::string defaults = describeOptions(host, port, password, viewer, protocol);

    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow &row = kOptionRows[i];
        if (row.commandLineOnly) continue;
        const std::vector<std::string> words = wordsFor(row);
        SCOPED_TRACE(words.back());
        OptionSet given;
        ASSERT_EQ(given.readCommandLine(words), 0);
        const std::string read = describe(given);
        EXPECT_NE(read, defaults);

        const SavedConfiguration values{given.host, given.port, given.password, false, &given.viewer, &given.protocol};
        ConfigurationToolTypes saved{};
        ASSERT_TRUE(buildConfigurationToolTypes(values, nullptr, &saved));
        ASSERT_NE(saved.entries[0], nullptr);

        OptionSet back;
        bool hostGiven = false, passwordGiven = false;
        CONST_STRPTR subject = nullptr;
        setOptionDefaults(back.host, &back.port, back.password, &back.viewer, &back.protocol);
        const OptionTargets targets{back.host,  &back.port, back.password, &back.viewer,
                                    &back.protocol, &hostGiven, &passwordGiven, &subject};
        const OptionSource source = OptionSource::toolTypes(saved.entries);
        EXPECT_EQ(takeOptions(source, targets), 0);
        EXPECT_EQ(source.badNumber(), nullptr);
        normaliseOptions(&back.viewer, &back.protocol);
        EXPECT_EQ(describe(back), read);
        EXPECT_EQ(hostGiven, given.hostGiven);
        EXPECT_EQ(passwordGiven, given.passwordGiven);
        freeMemory(saved.block);
    }
}

}  // namespace
