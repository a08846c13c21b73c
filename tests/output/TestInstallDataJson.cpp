// The installation settings given as JSON: the wizard's starting values and the keys taken.

#include "output/InstallDataJson.h"

#include "model/TScreenSaverFile.h"

#include <gtest/gtest.h>

namespace {

// InitialInstallData copies the project's Title into both Title and DesktopTitle. The colour, the
// gradient direction and the two groups of flags checked below are the fixed starting values the
// test expects, since the project sets none of them.
TEST(InstallDataJson, StartsFromTheWizardValuesAndTakesKnownKeys)
{
    TScreenSaverFile project;
    project.Title = QStringLiteral("Sea");
    project.Copyright = QStringLiteral("(c)");
    project.WebSite = QStringLiteral("https://sea.example");
    TInstallData d = InitialInstallData(project);
    EXPECT_EQ(d.Title, QStringLiteral("Sea"));
    EXPECT_EQ(d.DesktopTitle, QStringLiteral("Sea"));
    EXPECT_EQ(d.BeginColor, 0xFF0000);
    EXPECT_EQ(d.GradientDirection, 2);
    EXPECT_TRUE(d.UseBackground && d.StartMenuGroup && d.UninstallIcon && d.RunShortcut && d.ReadmeIsBefore);
    EXPECT_FALSE(d.InternetShortcut || d.ConfigureShortcut || d.DesktopIcon || d.UsePicture || d.ReadmeShortcut);

    QString error;
    TInstallData changed = d;
    // EndColor 2147483776 is 0x80000080 read as unsigned, so it must land in the qint32 field with
    // the same bit pattern. UsePicture is asked for with a path that does not exist; the call
    // still succeeds, but the flag and the path are both dropped.
    ASSERT_TRUE(ApplyInstallDataJson(R"({"InternetShortcut": true, "GradientDirection": 0, "EndColor": 2147483776,
        "UsePicture": true, "BackgroundPicture": "/no/such/picture.jpg"})",
                                     changed, error))
        << error.toStdString();
    EXPECT_TRUE(changed.InternetShortcut);
    EXPECT_EQ(changed.GradientDirection, 0);
    EXPECT_EQ(changed.EndColor, static_cast<qint32>(0x80000080));
    EXPECT_FALSE(changed.UsePicture);  // its picture does not exist
    EXPECT_EQ(changed.BackgroundPicture, QString());

    // Each input breaks one rule: an array at the top, a number for a text key, a fraction for a
    // colour, a number for a flag, an unknown key, and JSON that never closes. Each must return
    // false with a message, and comparing kept to d shows nothing was changed.
    for (const char* bad :
         {"[1]", "{\"Title\": 3}", "{\"BeginColor\": 1.5}", "{\"DesktopIcon\": 1}", "{\"Nope\": 1}", "{"}) {
        TInstallData kept = d;
        error.clear();
        EXPECT_FALSE(ApplyInstallDataJson(bad, kept, error)) << bad;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(kept, d);
    }
}

}  // namespace
