#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/resources.h"
#include "platform/host/host.h"
#include "platform/intuition.h"
#include "platform/locale.h"
#include "support/run_binary.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(FARSIGHT_TOOLS_DIR) + "/mkcatalog";
const std::string kGermanSource = std::string(FARSIGHT_SOURCE_DIR) + "/tests/platform/fixtures/deutsch.strings";

struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        path = makeTestDirectory("farsight-locale");
    }
    ~ScratchFolder() { fs::remove_all(path); }
};

// Sets (or, with null, removes) environment variables for one test and puts
// them back afterwards.
class EnvironmentChange {
public:
    EnvironmentChange(std::initializer_list<std::pair<const char *, const char *>> changes) {
        for (const auto &change : changes) {
            const char *old = std::getenv(change.first);
            saved_.push_back({change.first, old != nullptr, old != nullptr ? old : ""});
            if (change.second != nullptr) {
                setenv(change.first, change.second, 1);
            } else {
                unsetenv(change.first);
            }
        }
    }
    ~EnvironmentChange() {
        for (const Saved &saved : saved_) {
            if (saved.present) {
                setenv(saved.name.c_str(), saved.value.c_str(), 1);
            } else {
                unsetenv(saved.name.c_str());
            }
        }
    }

private:
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> saved_;
};

ProgramRun buildCatalog(const std::string &source, const fs::path &output) {
    fs::create_directories(output.parent_path());
    return runBinary(kTool, {source, output.string()});
}

fs::path catalogIn(const fs::path &dataHome, const std::string &language) {
    return dataHome / "farsight" / "catalogs" / language / "farsight.catalog";
}

std::string writeSource(const fs::path &folder, const std::string &text) {
    const fs::path path = folder / "source.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::vector<char> fileBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

struct Texts {
    std::string disconnected, error, corrupted, negotiation;
};

Texts textsAfterStartUp() {
    EXPECT_TRUE(openLibraries());
    Texts texts{getString(kMsgDisconnected, "Disconnected"), getString(kMsgErrorTitle, "Error"),
                getString(kMsgCorruptedData, "Corrupted data"),
                getString(kMsgProtocolNegotiation, "Protocol negotiation")};
    closeLibraries();
    return texts;
}

TEST(Locale, CatalogOfTheUsersLanguageReplacesTheBuiltInTexts) {
    struct Case {
        const char *lang;
        const char *folder;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "de"}, {"de_DE.UTF-8", "de_DE"}, {"de", "de"}, {"de_AT@euro", "de"},
    };
    for (const Case &c : cases) {
        ScratchFolder data;
        const ProgramRun built = buildCatalog(kGermanSource, catalogIn(data.path, c.folder));
        ASSERT_EQ(built.exitStatus, 0) << built.err;
        EnvironmentChange environment{{"LANG", c.lang}, {"XDG_DATA_HOME", data.path.c_str()}};
        const Texts texts = textsAfterStartUp();
        EXPECT_EQ(texts.disconnected, "Getrennt") << c.lang << " in " << c.folder;
        EXPECT_EQ(texts.error, "Fehler") << c.lang << " in " << c.folder;
        EXPECT_EQ(texts.corrupted, "Besch\xE4" "digte Daten") << c.lang << " in " << c.folder;
        // Not in the catalog: the built-in text.
        EXPECT_EQ(texts.negotiation, "Protocol negotiation") << c.lang << " in " << c.folder;
    }
}

TEST(Locale, NegativeIdAlwaysGivesTheBuiltInText) {
    ScratchFolder data;
    ASSERT_EQ(buildCatalog(kGermanSource, catalogIn(data.path, "de")).exitStatus, 0);
    EnvironmentChange environment{{"LANG", "de_DE.UTF-8"}, {"XDG_DATA_HOME", data.path.c_str()}};
    ASSERT_TRUE(openLibraries());
    ASSERT_NE(farsightCatalog, nullptr);
    EXPECT_STREQ(getString(-1, "Disconnected"), "Disconnected");
    EXPECT_STREQ(GetCatalogStr(farsightCatalog, kMsgDisconnected, "Disconnected"), "Getrennt");
    closeLibraries();
}

TEST(Locale, CatalogUnderTheHomeFolderWithoutDataHome) {
    ScratchFolder home;
    ASSERT_EQ(buildCatalog(kGermanSource, catalogIn(home.path / ".local" / "share", "de")).exitStatus, 0);
    EnvironmentChange environment{{"LANG", "de_DE.UTF-8"}, {"XDG_DATA_HOME", nullptr}, {"HOME", home.path.c_str()}};
    EXPECT_EQ(textsAfterStartUp().disconnected, "Getrennt");
}

TEST(Locale, TerritoryCatalogComesBeforeTheLanguageOne) {
    ScratchFolder data;
    ASSERT_EQ(buildCatalog(kGermanSource, catalogIn(data.path, "de")).exitStatus, 0);
    const std::string swiss = writeSource(data.path, "language deutsch\n96 \"Verbindig troffe\"\n");
    ASSERT_EQ(buildCatalog(swiss, catalogIn(data.path, "de_CH")).exitStatus, 0);
    EnvironmentChange environment{{"LANG", "de_CH.UTF-8"}, {"XDG_DATA_HOME", data.path.c_str()}};
    EXPECT_EQ(textsAfterStartUp().disconnected, "Verbindig troffe");
}

TEST(Locale, BuiltInTextsWithoutAMatchingLanguage) {
    ScratchFolder data;
    ASSERT_EQ(buildCatalog(kGermanSource, catalogIn(data.path, "de")).exitStatus, 0);
    ASSERT_EQ(buildCatalog(kGermanSource, catalogIn(data.path, "C")).exitStatus, 0);
    const char *langs[] = {"C", "POSIX", "C.UTF-8", "fr_FR.UTF-8", "", nullptr};
    for (const char *lang : langs) {
        EnvironmentChange environment{{"LANG", lang}, {"XDG_DATA_HOME", data.path.c_str()}};
        const Texts texts = textsAfterStartUp();
        EXPECT_EQ(texts.disconnected, "Disconnected") << (lang != nullptr ? lang : "no LANG");
        EXPECT_EQ(texts.error, "Error") << (lang != nullptr ? lang : "no LANG");
    }
}

TEST(Locale, DamagedCatalogGivesTheBuiltInTexts) {
    ScratchFolder data;
    const fs::path path = catalogIn(data.path, "de");
    ASSERT_EQ(buildCatalog(kGermanSource, path).exitStatus, 0);
    const std::vector<char> good = fileBytes(path);
    ASSERT_GT(good.size(), 40u);
    EnvironmentChange environment{{"LANG", "de"}, {"XDG_DATA_HOME", data.path.c_str()}};

    std::vector<std::vector<char>> damaged;
    for (size_t size = 0; size < good.size(); ++size) damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(size));
    auto patched = [&](size_t offset, std::vector<char> bytes) {
        std::vector<char> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(offset));
        damaged.push_back(copy);
    };
    patched(0, {'F', 'O', 'R', 'N'});
    patched(4, {'\x7F', '\xFF', '\xFF', '\xFF'});  // FORM longer than the file
    patched(8, {'C', 'T', 'L', 'X'});
    patched(16, {'\x7F', '\xFF', '\xFF', '\xFF'});  // first chunk longer than the FORM
    // The first string's length, reaching past its chunk.
    const std::string strs = "STRS";
    const size_t strings = std::search(good.begin(), good.end(), strs.begin(), strs.end()) - good.begin();
    ASSERT_LT(strings + 16, good.size());
    patched(strings + 12, {'\x00', '\x01', '\x00', '\x00'});

    for (size_t i = 0; i < damaged.size(); ++i) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(damaged[i].data(), static_cast<long>(damaged[i].size()));
        Catalog *catalog = OpenCatalogA(nullptr, "farsight.catalog", nullptr);
        EXPECT_EQ(catalog, nullptr) << "damaged file " << i;
        CloseCatalog(catalog);
    }
    EXPECT_EQ(textsAfterStartUp().disconnected, "Disconnected");
}

// A translation is formatted with the built-in text's arguments, so one whose
// format items differ from it is not used: one with more "%s" than the
// program passes would read past the arguments (and crashed the requester).
TEST(Locale, ATranslationWhoseFormatItemsDifferGivesTheBuiltInText) {
    struct Case {
        LONG id;
        const char *builtIn;
        const char *translation;  // as the catalog source writes it
        bool used;
    };
    const Case cases[] = {
        {129, "The \"%s\" file already exists", "%s exists %s %s %s %s %s", false},
        {130, "Overwrite|Cancel", "Overwrite %s|Cancel", false},
        {201, "The \"%s\" file already exists", "Die Datei \\\"%s\\\" gibt es schon", true},
        {202, "%ld of %ld", "%ld von %ld", true},
        {203, "%s: %ld", "%ld: %s", false},
        {204, "%ld", "%lu", false},
        {205, "%s", "%-20s", false},
        {206, "%s", "nur Text", false},
        {207, "", "%n", false},
        {208, "%s 100%% done", "100%% fertig: %s", true},
        {209, "% (Threshold)", "Schwelle (%)", true},
        {210, "Ready", "Fertig %", true},
    };
    ScratchFolder data;
    std::string source = "language deutsch\n";
    for (const Case &c : cases) source += std::to_string(c.id) + " \"" + c.translation + "\"\n";
    const ProgramRun built = buildCatalog(writeSource(data.path, source), catalogIn(data.path, "de"));
    ASSERT_EQ(built.exitStatus, 0) << built.err;
    EnvironmentChange environment{{"LANG", "de_DE.UTF-8"}, {"XDG_DATA_HOME", data.path.c_str()}};
    ASSERT_TRUE(openLibraries());
    ASSERT_NE(farsightCatalog, nullptr);
    for (const Case &c : cases) {
        const char *got = getString(c.id, c.builtIn);
        if (c.used) {
            EXPECT_STREQ(got, GetCatalogStr(farsightCatalog, c.id, "-")) << c.id;
            EXPECT_STRNE(got, c.builtIn) << c.id;
        } else {
            EXPECT_STREQ(got, c.builtIn) << c.id;
        }
    }

    // The question before a file is replaced, as the program asks it with its
    // one argument: the built-in text, formatted within the arguments.
    static std::string shownText, shownButtons;
    HostOps testHost = headlessHost();
    testHost.request = [](const char *, const char *text, const char *const *labels, int count) {
        shownText = text;
        shownButtons.clear();
        for (int i = 0; i < count; ++i) shownButtons += std::string(i > 0 ? "|" : "") + labels[i];
        return 1;
    };
    setHostForTesting(&testHost);
    const EasyStruct question{sizeof(EasyStruct), 0, "Question", getString(129, cases[0].builtIn),
                              getString(130, cases[1].builtIn)};
    const uintptr_t arguments[] = {reinterpret_cast<uintptr_t>("Session.info")};
    EXPECT_EQ(EasyRequestArgs(nullptr, &question, nullptr, arguments), 0);
    setHostForTesting(nullptr);
    EXPECT_EQ(shownText, "The \"Session.info\" file already exists");
    EXPECT_EQ(shownButtons, "Overwrite|Cancel");
    closeLibraries();
}

TEST(CatalogTool, EscapesAndLatinLettersReachTheCatalog) {
    ScratchFolder data;
    const std::string source = writeSource(data.path,
                                           "# escapes\n"
                                           "language deutsch\n"
                                           "  7   \"Zeile\\neins\\t\\\"zwei\\\" \\\\ \xC3\xA4\xC3\x9F\"  \n"
                                           "8 \"\"\n");
    ASSERT_EQ(buildCatalog(source, catalogIn(data.path, "de")).exitStatus, 0);
    EnvironmentChange environment{{"LANG", "de"}, {"XDG_DATA_HOME", data.path.c_str()}};
    Catalog *catalog = OpenCatalogA(nullptr, "farsight.catalog", nullptr);
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(GetCatalogStr(catalog, 7, "-"), "Zeile\neins\t\"zwei\" \\ \xE4\xDF");
    EXPECT_STREQ(GetCatalogStr(catalog, 8, "-"), "");
    EXPECT_STREQ(GetCatalogStr(catalog, 9, "-"), "-");
    CloseCatalog(catalog);
}

TEST(CatalogTool, BadSourceIsReportedWithItsLineAndWritesNothing) {
    struct Case {
        const char *text;
        const char *line;
    };
    const Case cases[] = {
        {"language deutsch\n5 \"a\\qb\"\n", ":2:"},
        {"language deutsch\n5 \"a\"\n5 \"b\"\n", ":3:"},
        {"5 \"a\"\nlanguage deutsch\n", ":1:"},
        {"# nothing\n5x \"a\"\n", ":2:"},
        {"language deutsch\n5 \"open\n", ":2:"},
        {"language deutsch\n5 bare\n", ":2:"},
        {"language deutsch\n5 \"a\" b\n", ":2:"},
        {"language deutsch\n5 \"\xE2\x82\xAC\"\n", ":2:"},
        {"language deutsch\n99999999999 \"a\"\n", ":2:"},
        {"# only a comment\n", ":1:"},
    };
    for (const Case &c : cases) {
        ScratchFolder data;
        const std::string source = writeSource(data.path, c.text);
        const fs::path output = data.path / "out.catalog";
        const ProgramRun run = buildCatalog(source, output);
        EXPECT_EQ(run.exitStatus, 1) << c.text;
        EXPECT_NE(run.err.find(source + c.line), std::string::npos) << c.text << " gave: " << run.err;
        EXPECT_FALSE(fs::exists(output)) << c.text;
    }
}

}  // namespace
