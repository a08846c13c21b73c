/*
 * Builds the bytes of a project file straight from a struct of plain values, so tests can hand the
 * player's readers any version number or field content. TRawProject holds every stored value, with
 * defaults that make a complete file. TRawWriter::Encode walks those values in one fixed order and
 * appends each to Bytes through three primitives. Numbers, the version included, are stored as the
 * bitwise complement of their bits, four bytes with the low byte first. Strings are a length word,
 * left as is, followed by each character complemented. The version decides which later header
 * fields, and which per-item field, are written at all.
 */
#pragma once
// An encoder of project files written for the tests alone, in standard C++: any version,
// any bytes, so the readers meet files their own writers would never make.

#include <cstdint>
#include <string>
#include <vector>

// One entry of the media or music list; the defaults make a valid item, and Offset -5 is stored
// through Int as ~(-5) = 4, bytes 04 00 00 00.
struct TRawItem {
    std::int32_t Kind = 1;
    std::string Caption, FileName, FileExt;
    std::int32_t Offset = -5, Size = 0, Width = 0, Height = 0, Length = 0;
};

// Every value of a project as the test wants it stored.
struct TRawProject {
    // Stored complemented like an Int; 0x10005 is at or above both thresholds Encode checks, so a
    // default project carries the extra zero word, the Theme and each item's FileExt.
    std::uint32_t Version = 0x10005;
    std::string Title = "Title", Author = "Author", Copyright = "Copy", WebSite = "http://w", EMail = "e@x";
    std::int32_t DisableMouse = 1, DisableKeyPress = 0, CaptionLocation = 2;
    std::string FontName = "Arial";
    std::int32_t FontColor = 0x0000FF, FontCharset = 0, FontSize = 12, FontStyle = 1 | 16;
    std::int32_t MediaPlayOrder = 1, ImageInterval = 20;
    std::int32_t Flags[11] = {1, 0, 1, 4, 1, 0, 5, 1, 1, 0, 1};  // ImageEnlargeFit .. MusicPlayOrder
    std::int32_t MusicInterval = 7, MusicRandomOne = 1, MusicMute = 0;
    std::int32_t BackgroundKind = 1, BackgroundSolidColor = 0x123456, BackgroundRandomColor = 0;
    std::int32_t BackgroundBeginColor = 0xFFFFFF, BackgroundEndColor = 0x10, BackgroundDirection = 3;
    std::string BackgroundImageFile = "bk.jpg";
    std::int32_t BackgroundImageOffset = -1, BackgroundImageSize = 0, BackgroundFillType = 2;
    std::int32_t EffectDelay = 40, EffectPlayOrder = 1;
    std::vector<std::int32_t> Effects = {5, 1, 18};
    std::string Note = "note", BannerFileName = "banner.jpg", SaleInformation = "sale", PurchaseURL = "http://buy";
    std::int32_t UseSettingsBox = 1, UseBanner = 0, BannerSize = 0, BannerOffset = -1;
    std::string StaticName = "static.jpg";
    std::int32_t UseStatic = 0, StaticSize = 0, StaticOffset = -1;
    std::string Theme = "Luna";
    std::vector<TRawItem> Media, Music;
};

class TRawWriter {
public:
    // Appends v low byte first: 0x01020304 becomes 04 03 02 01.
    void Raw(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    }
    // Complements before storing, so Int(0) gives FF FF FF FF and Int(1) gives FE FF FF FF.
    void Int(std::int32_t v) { Raw(~static_cast<std::uint32_t>(v)); }
    void Str(const std::string& text)
    {
        // The length goes through Raw, not Int, so it is the plain byte count; an empty string is
        // just four zero bytes.
        Raw(static_cast<std::uint32_t>(text.size()));
        for (const char c : text)
            Bytes.push_back(static_cast<unsigned char>(~static_cast<unsigned char>(c)));
    }

    static std::vector<unsigned char> Encode(const TRawProject& p)
    {
        TRawWriter w;
        // The leading word is the complement of this constant, written raw.
        w.Raw(~0xFFEEFFEEu);
        w.Raw(~p.Version);
        for (const std::string* s : {&p.Title, &p.Author, &p.Copyright, &p.WebSite, &p.EMail})
            w.Str(*s);
        w.Int(p.DisableMouse);
        w.Int(p.DisableKeyPress);
        w.Int(p.CaptionLocation);
        w.Str(p.FontName);
        w.Int(p.FontColor);
        w.Int(p.FontCharset);
        w.Int(p.FontSize);
        w.Int(p.FontStyle);
        w.Int(p.MediaPlayOrder);
        w.Int(p.ImageInterval);
        for (const std::int32_t flag : p.Flags)
            w.Int(flag);
        w.Int(p.MusicInterval);
        w.Int(p.MusicRandomOne);
        w.Int(p.MusicMute);
        w.Int(p.BackgroundKind);
        w.Int(p.BackgroundSolidColor);
        w.Int(p.BackgroundRandomColor);
        w.Int(p.BackgroundBeginColor);
        w.Int(p.BackgroundEndColor);
        w.Int(p.BackgroundDirection);
        w.Str(p.BackgroundImageFile);
        w.Int(p.BackgroundImageOffset);
        w.Int(p.BackgroundImageSize);
        w.Int(p.BackgroundFillType);
        w.Int(p.EffectDelay);
        w.Int(p.EffectPlayOrder);
        // The count comes from the vector itself, so the stored count and the entries that follow
        // always agree.
        w.Int(static_cast<std::int32_t>(p.Effects.size()));
        for (const std::int32_t e : p.Effects)
            w.Int(e);
        w.Str(p.Note);
        w.Str(p.BannerFileName);
        w.Str(p.SaleInformation);
        w.Str(p.PurchaseURL);
        // Two empty strings and a zero are written here with no project field behind them, keeping
        // the values after them where a reader expects them.
        w.Str("");
        w.Str("");
        w.Int(0);
        w.Int(p.UseSettingsBox);
        w.Int(p.UseBanner);
        // Six zero words, again tied to no field, sit between UseBanner and BannerSize.
        for (int i = 0; i < 6; ++i)
            w.Int(0);
        w.Int(p.BannerSize);
        w.Int(p.BannerOffset);
        w.Str(p.StaticName);
        w.Int(p.UseStatic);
        w.Int(p.StaticSize);
        w.Int(p.StaticOffset);
        // Only versions from 0x10001 on get this extra zero word; an older Version skips it and,
        // since 0x10005 is higher, skips the Theme too.
        if (p.Version >= 0x10001)
            w.Int(0);
        if (p.Version >= 0x10005)
            w.Str(p.Theme);
        // Media is written before Music, each as a count followed by that many items of nine
        // values, or eight below version 0x10001, which drops FileExt.
        for (const auto* list : {&p.Media, &p.Music}) {
            w.Int(static_cast<std::int32_t>(list->size()));
            for (const TRawItem& it : *list) {
                w.Int(it.Kind);
                w.Str(it.Caption);
                w.Str(it.FileName);
                if (p.Version >= 0x10001)
                    w.Str(it.FileExt);
                w.Int(it.Offset);
                w.Int(it.Size);
                w.Int(it.Width);
                w.Int(it.Height);
                w.Int(it.Length);
            }
        }
        return w.Bytes;
    }

    std::vector<unsigned char> Bytes;
};
