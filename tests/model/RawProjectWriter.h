#pragma once
// An independent encoder of project files for tests: writes any version, any bytes,
// so the reader can be checked against files the writer under test would never make.

#include <QByteArray>
#include <QString>

#include <vector>

class TRawProjectWriter {
public:
    void Int(qint32 v) { Raw(~static_cast<quint32>(v)); }
    void Raw(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    }
    void Str(const QByteArray& text)
    {
        Raw(static_cast<quint32>(text.size()));
        for (char c : text)
            bytes.append(char(~c));
    }

    struct Item {
        qint32 kind = 1;
        QByteArray caption, fileName, fileExt;
        qint32 offset = -5, size = 0, width = 0, height = 0, length = 0;
    };

    // A whole project of the given version with mostly default values.
    static QByteArray Project(quint32 version, const std::vector<Item>& media, const std::vector<Item>& music,
                              const QByteArray& theme = "Luna", qint32 booleanValue = 1,
                              const QByteArray& note = "note")
    {
        TRawProjectWriter w;
        w.Raw(~0xFFEEFFEEu);
        w.Raw(~version);
        for (const char* s : {"Title", "Author", "Copy", "http://w", "e@x"})
            w.Str(s);
        w.Int(booleanValue);  // DisableMouse
        w.Int(0);             // DisableKeyPress
        w.Int(2);             // CaptionLocation
        w.Str("Arial");
        w.Int(0x0000FF);
        w.Int(0);
        w.Int(12);
        w.Int(1 | 16);  // bold plus a bit that is ignored
        for (int i = 0; i < 1; ++i)
            w.Int(1);  // MediaPlayOrder
        w.Int(20);     // ImageInterval
        for (int i = 0; i < 11; ++i)
            w.Int(0);  // ImageEnlargeFit .. MusicPlayOrder
        w.Int(7);      // MusicInterval
        w.Int(0);
        w.Int(0);  // MusicRandomOne, MusicMute
        w.Int(1);  // BackgroundKind
        w.Int(0x123456);
        w.Int(0);
        w.Int(0xFFFFFF);
        w.Int(0);
        w.Int(3);  // direction
        w.Str("bk.jpg");
        w.Int(-1);
        w.Int(0);
        w.Int(2);  // fill type
        w.Int(40);
        w.Int(0);
        effectCountOffset = static_cast<int>(w.bytes.size());
        w.Int(3);  // effect count
        w.Int(5);
        w.Int(1);
        w.Int(18);
        w.Str(note);
        w.Str("banner.jpg");
        w.Str("sale");
        w.Str("http://buy");
        w.Str("");
        w.Str("");
        w.Int(0);
        w.Int(1);  // UseSettingsBox
        w.Int(0);  // UseBanner
        for (int i = 0; i < 5; ++i)
            w.Int(0);
        w.Int(0);
        w.Int(0);   // BannerSize
        w.Int(-1);  // BannerOffset
        w.Str("static.jpg");
        w.Int(0);
        w.Int(0);
        w.Int(-1);
        if (version >= 0x10001)
            w.Int(0);
        if (version >= 0x10005)
            w.Str(theme);
        mediaCountOffset = static_cast<int>(w.bytes.size());
        for (const auto* list : {&media, &music}) {
            w.Int(static_cast<qint32>(list->size()));
            for (const Item& it : *list) {
                w.Int(it.kind);
                w.Str(it.caption);
                w.Str(it.fileName);
                if (version >= 0x10001)
                    w.Str(it.fileExt);
                w.Int(it.offset);
                w.Int(it.size);
                w.Int(it.width);
                w.Int(it.height);
                w.Int(it.length);
            }
        }
        return w.bytes;
    }

    QByteArray bytes;
    // Where the last Project() put its effect count and its media count.
    inline static int effectCountOffset = 0;
    inline static int mediaCountOffset = 0;
};
