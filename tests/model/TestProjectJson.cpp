/*
 * Checks the JSON form of a project. ProjectToJson names each key after its field, and
 * JsonToProject fills a project back from an object. Keys left out take the defaults, while an
 * unknown key, a wrong type or an out-of-range value fails with an error that names the key.
 */
#include "model/ProjectJson.h"
#include "model/TScreenSaverFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(ProjectJson, KeysAreTheFieldNames)
{
    TScreenSaverFile p;
    const QJsonObject json = ProjectToJson(p);
    for (const char* key : {"Magic", "Version", "Title", "CaptionFont", "Effects", "MediaList", "MusicList",
                            "ThemeName", "StaticOffset", "BackgroundImageOffset", "UseStatic"})
        EXPECT_TRUE(json.contains(key)) << key;
    // EffectCount is not written; the round trip shows it rebuilt from the Effects array, two
    // entries giving 2.
    EXPECT_FALSE(json.contains("EffectCount"));
    EXPECT_FALSE(json.contains("ProjectFileName"));
    // JSON numbers are doubles, and 0xFFEEFFEE fits exactly.
    EXPECT_EQ(json.value("Magic").toDouble(), double(0xFFEEFFEEu));
    EXPECT_EQ(json.value("CaptionFont").toObject().value("Name").toString(), "MS Sans Serif");
    // The color is written as a signed 32-bit number, so 0x80000008 appears as -2147483640.
    EXPECT_EQ(json.value("CaptionFont").toObject().value("Color").toInteger(), qint32(0x80000008));
}

TEST(ProjectJson, RoundTrip)
{
    TScreenSaverFile p;
    p.Title = "T";
    p.BackgroundSolidColor = qint32(0x80000005);
    p.ImageTile = true;
    const qint32 effects[] = {5, 1};
    p.SetEffects(effects, 2);
    TItemRecord& item = p.MediaList().Add();
    item.Caption = "c";
    item.FileName = "http://x";
    item.Kind = 4;
    item.Offset = -5;
    item.Width = -1;
    TScreenSaverFile q;
    QString error;
    ASSERT_TRUE(JsonToProject(ProjectToJson(p), q, error)) << error.toStdString();
    // Comparing the two JSON objects checks every written field at once.
    EXPECT_EQ(ProjectToJson(q), ProjectToJson(p));
    EXPECT_EQ(q.EffectCount, 2);
    EXPECT_EQ(q.MediaList().At(0), item);
}

TEST(ProjectJson, MissingKeysTakeDefaultsAndBadInputIsAnError)
{
    TScreenSaverFile p;
    QString error;
    ASSERT_TRUE(JsonToProject(QJsonObject{{"Title", "only"}}, p, error));
    EXPECT_EQ(p.Title, "only");
    // Only Title was given, so every other field keeps its default, such as ImageInterval 15.
    EXPECT_EQ(p.ImageInterval, 15);

    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each case gives the JSON text and the key its error must name. The cases cover a misspelled
    // key, wrong types, a fraction, values too large for their fields (3000000000 is above the
    // signed 32-bit maximum 2147483647), unknown keys inside nested objects and items, and an
    // object where an array belongs.
    const Case cases[] = {
        {R"({"Titel": "x"})", "Titel"},
        {R"({"Title": 3})", "Title"},
        {R"({"ImageTile": 1})", "ImageTile"},
        {R"({"ImageInterval": 1.5})", "ImageInterval"},
        {R"({"CaptionLocation": 300})", "CaptionLocation"},
        {R"({"BannerOffset": 3000000000})", "BannerOffset"},
        {R"({"CaptionFont": {"Name": "A", "Bold": true}})", "Bold"},
        {R"({"Effects": [1, "2"]})", "Effects"},
        {R"({"MediaList": [{"Caption": "a", "Kind": "image"}]})", "Kind"},
        {R"({"MediaList": [{"Extra": 1}]})", "Extra"},
        {R"({"MusicList": {}})", "MusicList"},
    };
    for (const Case& c : cases) {
        TScreenSaverFile q;
        const QJsonObject json = QJsonDocument::fromJson(c.json).object();
        EXPECT_FALSE(JsonToProject(json, q, error)) << c.json;
        EXPECT_TRUE(error.contains(c.mentions)) << c.json << " -> " << error.toStdString();
    }
}

}  // namespace
