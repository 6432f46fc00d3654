// What is learnt about the faces is kept in the cache folder for the next
// run, and given back only while everything it came from is unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/face_cache.h"
#include "platform/safe_file.h"
#include "support/test_directory.h"

namespace {

std::string readText(const std::string &path) {
    std::vector<unsigned char> bytes;
    return readWholeFile(path.c_str(), 1 << 16, false, &bytes) ? std::string(bytes.begin(), bytes.end()) : "";
}

// Two faces fontconfig can name; the second stands in for a cached answer.
class FaceCache : public ::testing::Test {
protected:
    void SetUp() override {
        const char *old = std::getenv("XDG_CACHE_HOME");
        hadCache_ = old != nullptr;
        if (hadCache_) oldCache_ = old;
        folder_ = makeTestDirectory("face-cache");
        setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
        forgetFaceAnswers();
        plain_ = matchedFaceFile("sans-serif", false);
        other_ = matchedFaceFile("sans-serif", true);
        ASSERT_FALSE(plain_.empty());
        ASSERT_FALSE(other_.empty());
        forgetFaceAnswers();
    }
    void TearDown() override {
        if (hadCache_) {
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        forgetFaceAnswers();
        removeTestDirectory(folder_);
    }
    std::string cachePath() const { return folder_ + "/farsight/faces"; }
    void writeCache(const std::string &text) const {
        std::ofstream out(cachePath(), std::ios::trunc);
        out << text;
    }

    std::string folder_, oldCache_, plain_, other_;
    bool hadCache_ = false;
};

}  // namespace

TEST(FaceCacheText, AnswersHoldOnlyUnderTheirStamp) {
    std::string cache = withCachedValue("", "stamp A", "fit\t/f.ttf\t15", "1,2,3.4\t12");
    cache = withCachedValue(cache, "stamp A", "match\tplain\tsans", "1,2,3.4\t/f.ttf");
    EXPECT_EQ(cachedValue(cache, "stamp A", "fit\t/f.ttf\t15"), "1,2,3.4\t12");
    EXPECT_EQ(cachedValue(cache, "stamp A", "match\tplain\tsans"), "1,2,3.4\t/f.ttf");
    EXPECT_EQ(cachedValue(cache, "stamp A", "fit\t/f.ttf\t1"), "");  // a key is whole fields, not a prefix
    EXPECT_EQ(cachedValue(cache, "stamp B", "fit\t/f.ttf\t15"), "");
    // A new answer replaces the old one; a new stamp starts afresh.
    cache = withCachedValue(cache, "stamp A", "fit\t/f.ttf\t15", "1,2,3.4\t11");
    EXPECT_EQ(cachedValue(cache, "stamp A", "fit\t/f.ttf\t15"), "1,2,3.4\t11");
    EXPECT_EQ(cachedValue(cache, "stamp A", "match\tplain\tsans"), "1,2,3.4\t/f.ttf");
    cache = withCachedValue(cache, "stamp B", "fit\t/f.ttf\t15", "1,2,3.4\t10");
    EXPECT_EQ(cachedValue(cache, "stamp B", "match\tplain\tsans"), "");
    EXPECT_EQ(cachedValue(cache, "stamp B", "fit\t/f.ttf\t15"), "1,2,3.4\t10");
    // A value that would break the text into another line is not kept.
    EXPECT_EQ(cachedValue(withCachedValue(cache, "stamp B", "k", "a\nb"), "stamp B", "k"), "");
    EXPECT_EQ(fileStamp("/nonexistent/face.ttf"), "-");
}

TEST_F(FaceCache, AMatchFoundIsKeptAndGivenBackInTheNextRun) {
    EXPECT_EQ(matchedFaceFile("sans-serif", false), plain_);
    EXPECT_NE(readText(cachePath()).find("match\tplain\tsans-serif\t" + fileStamp(plain_) + "\t" + plain_ + "\n"),
              std::string::npos);
    // The next run takes the file from the cache, not from fontconfig.
    writeCache("face cache 1 " + faceCacheStamp() + "\nmatch\tplain\tsans-serif\t" + fileStamp(other_) + "\t" + other_ +
               "\n");
    forgetFaceAnswers();
    EXPECT_EQ(matchedFaceFile("sans-serif", false), other_);
}

TEST_F(FaceCache, AChangedFileOrStampIsAskedAgain) {
    struct Case {
        const char *what;
        std::string cache;
    };
    const std::string stamp = faceCacheStamp();
    const Case cases[] = {
        {"another stamp", "face cache 1 " + stamp + " changed\nmatch\tplain\tsans-serif\t" + fileStamp(other_) + "\t" +
                              other_ + "\n"},
        {"the file changed", "face cache 1 " + stamp + "\nmatch\tplain\tsans-serif\t1,2,3.4\t" + other_ + "\n"},
        {"a relative path", "face cache 1 " + stamp + "\nmatch\tplain\tsans-serif\t-\tface.ttf\n"},
        {"no file", "face cache 1 " + stamp + "\nmatch\tplain\tsans-serif\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeCache(c.cache);
        forgetFaceAnswers();
        EXPECT_EQ(matchedFaceFile("sans-serif", false), plain_);
    }
}

TEST_F(FaceCache, AFitIsKeptForItsFileAndLine) {
    EXPECT_EQ(knownFitSize(plain_, 15), 0);
    rememberFitSize(plain_, 15, 12);
    forgetFaceAnswers();
    EXPECT_EQ(knownFitSize(plain_, 15), 12);
    EXPECT_EQ(knownFitSize(plain_, 16), 0);
    EXPECT_EQ(knownFitSize(other_, 15), 0);
    // A size larger than the line cannot be a fit.
    writeCache("face cache 1 " + faceCacheStamp() + "\nfit\t" + plain_ + "\t15\t" + fileStamp(plain_) + "\t40\n");
    forgetFaceAnswers();
    EXPECT_EQ(knownFitSize(plain_, 15), 0);
}
