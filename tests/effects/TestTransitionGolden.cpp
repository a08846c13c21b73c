// Pins the frames of every effect: a hash of the frames at several steps, sizes and pixel
// formats for fixed pictures and a fixed seed. The hashes were taken from the renderer as
// it stands; a change to any effect's frames, however small, shows here and must be made on
// purpose (and the effect's line below updated with it).

#include "TestPictures.h"
#include "effects/TransitionRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

namespace {

constexpr quint32 Seed = 0x2545F491u;

struct TFrameCase {
    int Width;
    int Height;
    int Step;
    int Steps;
    bool Alpha;  // ARGB32 pictures whose alpha varies across the picture
};

// Odd and even sizes, a tall one, the smallest ones and one large enough for the random
// effects to work in cells of more than one pixel.
const TFrameCase FrameCases[] = {
    {97, 61, 1, 32, false},   {97, 61, 7, 32, false},    {97, 61, 13, 32, false}, {97, 61, 16, 32, false},
    {97, 61, 22, 32, false},  {97, 61, 31, 32, false},   {160, 120, 5, 9, false}, {160, 120, 3, 4, false},
    {64, 200, 11, 24, false}, {64, 200, 19, 24, false},  {3, 2, 1, 3, false},     {1, 1, 1, 2, false},
    {600, 560, 9, 32, false}, {600, 560, 20, 32, false}, {80, 50, 10, 32, true},  {80, 50, 25, 32, true},
};

QImage WithAlpha(const QImage& picture, int salt)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<quint32>((x * 7 + y * 13 + salt) & 0xFF) << 24);
    }
    return image;
}

// FNV-1a over the pixel values taken as 32-bit words, row by row (the padding of a row is
// not part of the frame).
void HashFrame(const QImage& frame, std::uint64_t& hash)
{
    for (int y = 0; y < frame.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            hash ^= row[x];
            hash *= 0x100000001B3ull;
        }
    }
}

// The pair of pictures of a frame case, made once for the whole test.
const std::pair<QImage, QImage>& Pictures(const TFrameCase& c)
{
    static std::map<std::tuple<int, int, bool>, std::pair<QImage, QImage>> made;
    auto& pair = made[{c.Width, c.Height, c.Alpha}];
    if (pair.first.isNull()) {
        pair.first = DetailedPictureA(c.Width, c.Height);
        pair.second = DetailedPictureB(c.Width, c.Height);
        if (c.Alpha) {
            pair.first = WithAlpha(pair.first, 0);
            pair.second = WithAlpha(pair.second, 101);
        }
    }
    return pair;
}

std::uint64_t HashEffect(int effect)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const TFrameCase& c : FrameCases) {
        const auto& [from, to] = Pictures(c);
        QImage frame;
        EXPECT_TRUE(RenderTransition(effect, from, to, c.Step, c.Steps, Seed, frame)) << effect;
        HashFrame(frame, hash);
    }
    return hash;
}

// Effect number and the hash of its frames.
const std::map<int, std::uint64_t> PinnedHashes = {
    {1, 0x8B39CA85E92F3BF0ull},   {2, 0x39F0D2145674D982ull},   {3, 0x878034ED887E04F9ull},
    {4, 0xAA5E192CE7A6CA4Dull},   {5, 0xE4DDCE3C288D80A5ull},   {6, 0x71D42485A5D30A49ull},
    {7, 0x79DB5D6174327052ull},   {8, 0xD99940F245D7059Eull},   {9, 0x2F04384B17694859ull},
    {10, 0xF1CAB6092359A6F5ull},  {11, 0xC0B85FAE6EE3E596ull},  {12, 0x49AAA42D7E1FD977ull},
    {13, 0x7EADBB66136911E8ull},  {14, 0xCAFD3AC8DFF4E1E3ull},  {15, 0x6E33079EA3C199A7ull},
    {16, 0xC2BDD43647AF3160ull},  {17, 0x879BDB2E54D8F7EDull},  {18, 0xFAEA693E69BF6B92ull},
    {19, 0x7E686810098D4AC6ull},  {20, 0x9ED67CDBD37BBA06ull},  {21, 0x1FCF52997FDB86B3ull},
    {22, 0x615B8367E7FC013Cull},  {23, 0xBB5735ABA49E52E7ull},  {24, 0xC7F11F79EA641CFFull},
    {25, 0x707EDDE73A4E63EBull},  {26, 0xB046902FA5EA0358ull},  {27, 0xABE4C8097E97C64Full},
    {28, 0xF0CFFF175C7A08F0ull},  {29, 0xFAAAFE4EE0AF7D08ull},  {30, 0x6017517EB5C82778ull},
    {31, 0x931C490E2592A017ull},  {32, 0x5298FDD236AD159Cull},  {33, 0xDDD75FBA86DA08E4ull},
    {34, 0x87C69C6D9EC8C85Dull},  {35, 0x95D042FE8D0C30EFull},  {36, 0x978AFB7EE2CDCFE4ull},
    {37, 0x6ECC213AB34810A2ull},  {38, 0x192A8CA5217EF298ull},  {39, 0xC9CCDF38AAC6D36Cull},
    {40, 0x1DED4F83039D8A16ull},  {41, 0x2286A6BA1448AD79ull},  {42, 0x9AED2B343EBC681Cull},
    {43, 0x16C5B4A3B57BB512ull},  {44, 0x3AA6628736015218ull},  {45, 0xCB14878FFCEBE47Full},
    {46, 0x0CF8463CDB0C078Aull},  {47, 0xC1EB8567F9E869B4ull},  {48, 0x782E7071922AA706ull},
    {49, 0x72A09DB49F7B3C32ull},  {50, 0xD62A8080823719F4ull},  {51, 0x7A70AD16CCE379DDull},
    {52, 0xA7900C869F2529DBull},  {53, 0x31923DFE6D4BAA92ull},  {54, 0x36EA1DFD02AB00A1ull},
    {55, 0x9B140AC9FF2A827Full},  {56, 0xE3747C3671CC4761ull},  {57, 0xB6AA465EB8322E1Bull},
    {58, 0x09B04D9E5586B2C5ull},  {59, 0x806A20279B82F020ull},  {60, 0x78BC77B1301D6269ull},
    {61, 0xA866E83C1167ABFCull},  {62, 0x15E919A07667DECAull},  {63, 0x841FBD27891F0241ull},
    {64, 0xDAF2485E502849F2ull},  {65, 0xE3B94886DD876AEAull},  {66, 0xFCA41E71C8267518ull},
    {67, 0x0E25B063602383A0ull},  {68, 0x24B8B1ED9B2CD348ull},  {69, 0x8361CC54A232BD3Eull},
    {70, 0x97627169B6DCF08Dull},  {71, 0x6A059FAADEEA9382ull},  {72, 0xCD1558EF326DFF2Dull},
    {73, 0xC81831F166A922FAull},  {74, 0x66C9A0FC19765A5Aull},  {75, 0x13495BCAC2B6993Bull},
    {76, 0x8FDBCAC39BC8F1B0ull},  {77, 0xB64C5199624884CFull},  {78, 0x7A4AF8C32CE467D7ull},
    {79, 0x534099CE1972C825ull},  {80, 0xCAB4D657A8719D7Dull},  {81, 0x96B196160EE75C27ull},
    {82, 0x78A98D175E54EBEBull},  {83, 0xB88B439C1E05C943ull},  {84, 0x26465D5DE95471E1ull},
    {85, 0x8B4217A516B92A3Bull},  {86, 0x7188F0741DB87567ull},  {87, 0x8323775280C99E3Bull},
    {88, 0xB804D2DA26D90C55ull},  {89, 0x7FD94ABB53D188E3ull},  {90, 0x52FC1C6C86D7C14Eull},
    {91, 0xEB65ACFEFC23A44Dull},  {92, 0xA9D0AF52C66DA409ull},  {93, 0x50123E5E13E6FCBCull},
    {94, 0xE0C60F0FD8699E6Bull},  {95, 0x9B10E4423066275Bull},  {96, 0x29264FBDACAE724Eull},
    {97, 0x8C9BC0DF80E6267Full},  {98, 0xE0D7CEAA55BEE80Dull},  {99, 0xF34FF857E98956D8ull},
    {100, 0x38E42732C90F09D3ull}, {101, 0x5E1466E9F89D29F3ull}, {102, 0x92484D5A74926CFEull},
    {103, 0xC2513966BC80117Cull}, {104, 0xFB52FF3DE57211CFull}, {105, 0x135A593BC4DBF2B8ull},
    {106, 0x8DC2887B99E0E93Full}, {107, 0x766B59F26B21CCD0ull}, {108, 0x0E720EF249B49E98ull},
    {109, 0x7BDEBA646FEBB58Aull}, {110, 0xE41F78650E7E152Full}, {111, 0x44008C3C8398DD47ull},
    {112, 0x31299EBE900AC926ull}, {113, 0x5BAC313A0B221CD1ull}, {114, 0x23F770DB6AA31083ull},
    {115, 0x02DA25F63EE48393ull}, {116, 0x9C809ED960205473ull}, {117, 0xAE4ED78ECB6F4A9Eull},
    {118, 0x2A9F73528A2DBD8Bull}, {123, 0x43055280D7349E5Dull}, {124, 0x8DFC14B146CE10D6ull},
    {125, 0x7F84D41EBBC44B23ull}, {126, 0x70BF9B414BF3FDDFull}, {127, 0x34D2445C0872CCD2ull},
};

}  // namespace

TEST(TransitionGolden, EveryEffectDrawsThePinnedFrames)
{
    for (int effect : TransitionEffects()) {
        const std::uint64_t hash = HashEffect(effect);
        const auto pinned = PinnedHashes.find(effect);
        char line[64];
        std::snprintf(line, sizeof line, "{%d, 0x%016llXull},", effect, static_cast<unsigned long long>(hash));
        if (pinned == PinnedHashes.end())
            ADD_FAILURE() << "no pinned hash; the frames hash to " << line;
        else
            EXPECT_EQ(hash, pinned->second) << "frames changed; they now hash to " << line;
    }
}
