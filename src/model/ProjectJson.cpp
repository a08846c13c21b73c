/*
 * Converts a project to and from one JSON object through a single table of bindings, one per key,
 * each pairing a getter that produces the JSON value with a setter that checks and stores it.
 * ProjectToJson runs every getter. JsonToProject resets the project, builds a key-to-setter map
 * from the same table and hands it to ReadObject, which refuses unknown keys and stops at the
 * first value that fails. Small helpers build the setters for booleans, range-checked integers and
 * strings, and nested readers apply the same scheme to the caption font and to each item of the
 * media and music lists. A setter reports what it expected through a why text, which the callers
 * wrap with the key and its location.
 */
#include "model/ProjectJson.h"

#include "model/TScreenSaverFile.h"

#include <QJsonArray>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

// One accessor per JSON key: how to write the field and how to read it back.
struct TFieldBinding {
    // Produces the key's value from the project; ProjectToJson calls it for every binding.
    std::function<QJsonValue(const TScreenSaverFile&)> get;
    // Checks the value and stores it; on false it leaves in its last argument a phrase naming what
    // was expected, which ReadObject places after "must be".
    std::function<bool(TScreenSaverFile&, const QJsonValue&, QString&)> set;
};

// Accepts only a JSON number that is a whole value within [lo, hi]: for lo 0 and hi 255, 300 and
// 2.5 are both refused while 7.0 gives 7; a string such as "7" already fails the isDouble test.
bool ToInteger(const QJsonValue& v, double lo, double hi, qint64& out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (std::floor(d) != d || d < lo || d > hi)
        return false;
    // The range test has passed and every bound used in this file lies within 32 bits, so the cast
    // to qint64 is exact.
    out = static_cast<qint64>(d);
    return true;
}

// Binds a bool field of the project fields through a member pointer; only JSON true or false is
// taken, so the numbers 0 and 1 are refused.
TFieldBinding BoolField(bool TProjectFields::*member)
{
    return {[member](const TScreenSaverFile& p) { return QJsonValue(p.*member); },
            [member](TScreenSaverFile& p, const QJsonValue& v, QString& why) {
                if (!v.isBool()) {
                    why = QStringLiteral("true or false");
                    return false;
                }
                p.*member = v.toBool();
                return true;
            }};
}

// Reads an object whose keys must all be known; every binding takes its key when present.
template <typename Target>
bool ReadObject(const QJsonObject& json, Target& target,
                const std::map<QString, std::function<bool(Target&, const QJsonValue&, QString&)>>& setters,
                const QString& where, QString& error)
{
    // QJsonObject hands its keys over in sorted order, so when one key fails, the keys sorted
    // before it have already been stored in target.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto found = setters.find(it.key());
        if (found == setters.end()) {
            // where is empty at top level and names the enclosing object otherwise, giving for
            // instance: unknown key "Bold" in CaptionFont.
            error = QStringLiteral("unknown key \"%1\"%2").arg(it.key(), where);
            return false;
        }
        QString why;
        if (!found->second(target, it.value(), why)) {
            // Gives for instance: "Size" in MediaList[2] must be an integer from -2147483648 to
            // 2147483647.
            error = QStringLiteral("\"%1\"%2 must be %3").arg(it.key(), where, why);
            return false;
        }
    }
    return true;
}

QJsonObject FontToJson(const TCaptionFont& f)
{
    // Charset and Style are quint8 and are passed as int so that they become JSON numbers.
    return QJsonObject{
        {"Name", f.Name}, {"Color", f.Color}, {"Charset", int(f.Charset)}, {"Size", f.Size}, {"Style", int(f.Style)}};
}

// Builds a setter that runs the value through ToInteger with the given bounds and, only when it
// passes, hands the whole number to apply, which narrows it to the target field's type.
template <typename T>
std::function<bool(T&, const QJsonValue&, QString&)> IntSetter(double lo, double hi,
                                                               std::function<void(T&, qint64)> apply)
{
    return [=](T& t, const QJsonValue& v, QString& why) {
        qint64 n = 0;
        if (!ToInteger(v, lo, hi, n)) {
            // The bounds are printed as whole numbers, e.g. "an integer from 0 to 255" for
            // Charset.
            why = QStringLiteral("an integer from %1 to %2").arg(qint64(lo)).arg(qint64(hi));
            return false;
        }
        apply(t, n);
        return true;
    };
}

// Builds a setter that accepts only a JSON string; any other type, null included, is refused.
template <typename T>
std::function<bool(T&, const QJsonValue&, QString&)> StringSetter(std::function<void(T&, const QString&)> apply)
{
    return [=](T& t, const QJsonValue& v, QString& why) {
        if (!v.isString()) {
            why = QStringLiteral("a string");
            return false;
        }
        apply(t, v.toString());
        return true;
    };
}

// The accepted range is the full range of the field's own type, so a quint8 field takes 0 to 255;
// the getter widens to qint64, so an unsigned 32-bit field keeps values above 2147483647 positive
// in the JSON.
template <typename T> TFieldBinding IntField(T TProjectFields::*member)
{
    return {[member](const TScreenSaverFile& p) { return QJsonValue(static_cast<qint64>(p.*member)); },
            IntSetter<TScreenSaverFile>(double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()),
                                        [member](TScreenSaverFile& p, qint64 n) { p.*member = static_cast<T>(n); })};
}

TFieldBinding StringField(QString TProjectFields::*member)
{
    return {[member](const TScreenSaverFile& p) { return QJsonValue(p.*member); },
            StringSetter<TScreenSaverFile>([member](TScreenSaverFile& p, const QString& text) { p.*member = text; })};
}

// The signed 32-bit bounds as doubles, used for the qint32 members of the nested objects and for
// the effects array.
constexpr double kI32Min = std::numeric_limits<qint32>::min();
constexpr double kI32Max = std::numeric_limits<qint32>::max();

bool FontFromJson(const QJsonValue& v, TCaptionFont& font, QString& why)
{
    if (!v.isObject()) {
        why = QStringLiteral("an object");
        return false;
    }
    using S = std::function<bool(TCaptionFont&, const QJsonValue&, QString&)>;
    // Font keys with their ranges; Style is held to 0..15, the same four bits the binary project
    // reader keeps.
    const std::map<QString, S> setters{
        {"Name", StringSetter<TCaptionFont>([](TCaptionFont& f, const QString& s) { f.Name = s; })},
        {"Color", IntSetter<TCaptionFont>(kI32Min, kI32Max, [](TCaptionFont& f, qint64 n) { f.Color = qint32(n); })},
        {"Charset", IntSetter<TCaptionFont>(0, 255, [](TCaptionFont& f, qint64 n) { f.Charset = quint8(n); })},
        {"Size", IntSetter<TCaptionFont>(kI32Min, kI32Max, [](TCaptionFont& f, qint64 n) { f.Size = qint32(n); })},
        {"Style", IntSetter<TCaptionFont>(0, 15, [](TCaptionFont& f, qint64 n) { f.Style = quint8(n); })},
    };
    // Keys are read into a fresh font, so keys left out take TCaptionFont defaults rather than the
    // project's current font, and a failure leaves font untouched.
    TCaptionFont result;
    QString error;
    if (!ReadObject(v.toObject(), result, setters, QStringLiteral(" in CaptionFont"), error)) {
        // The inner message is nested, e.g.: a font object (unknown key "Bold" in CaptionFont).
        why = QStringLiteral("a font object (%1)").arg(error);
        return false;
    }
    font = result;
    return true;
}

QJsonArray ItemsToJson(const TItemList& list)
{
    QJsonArray array;
    // Kind is passed as int so that it becomes a JSON number; items keep their list order.
    for (const TItemRecord& r : list.Items())
        array.append(QJsonObject{{"Caption", r.Caption},
                                 {"FileName", r.FileName},
                                 {"FileExt", r.FileExt},
                                 {"Kind", int(r.Kind)},
                                 {"Offset", r.Offset},
                                 {"Size", r.Size},
                                 {"Width", r.Width},
                                 {"Height", r.Height},
                                 {"Length", r.Length}});
    return array;
}

bool ItemsFromJson(const QJsonValue& v, TItemList& list, const QString& name, QString& why)
{
    if (!v.isArray()) {
        why = QStringLiteral("an array of items");
        return false;
    }
    using S = std::function<bool(TItemRecord&, const QJsonValue&, QString&)>;
    const std::map<QString, S> setters{
        {"Caption", StringSetter<TItemRecord>([](TItemRecord& r, const QString& s) { r.Caption = s; })},
        {"FileName", StringSetter<TItemRecord>([](TItemRecord& r, const QString& s) { r.FileName = s; })},
        {"FileExt", StringSetter<TItemRecord>([](TItemRecord& r, const QString& s) { r.FileExt = s; })},
        {"Kind", IntSetter<TItemRecord>(0, 255, [](TItemRecord& r, qint64 n) { r.Kind = quint8(n); })},
        {"Offset", IntSetter<TItemRecord>(kI32Min, kI32Max, [](TItemRecord& r, qint64 n) { r.Offset = qint32(n); })},
        {"Size", IntSetter<TItemRecord>(kI32Min, kI32Max, [](TItemRecord& r, qint64 n) { r.Size = qint32(n); })},
        {"Width", IntSetter<TItemRecord>(kI32Min, kI32Max, [](TItemRecord& r, qint64 n) { r.Width = qint32(n); })},
        {"Height", IntSetter<TItemRecord>(kI32Min, kI32Max, [](TItemRecord& r, qint64 n) { r.Height = qint32(n); })},
        {"Length", IntSetter<TItemRecord>(kI32Min, kI32Max, [](TItemRecord& r, qint64 n) { r.Length = qint32(n); })},
    };
    // The list is emptied before parsing, so after a failure it holds only the items that came
    // before the bad one.
    list.Clear();
    const QJsonArray array = v.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject()) {
            // i is the zero-based position in the array.
            why = QStringLiteral("an array of objects (item %1 is not)").arg(i);
            return false;
        }
        // Each item starts from TItemRecord defaults, so an item without Offset gets
        // OffsetLocalFile.
        TItemRecord item;
        QString error;
        if (!ReadObject(array[i].toObject(), item, setters, QStringLiteral(" in %1[%2]").arg(name).arg(i), error)) {
            why = QStringLiteral("valid items (%1)").arg(error);
            return false;
        }
        // Add appends an empty record and the parsed one is copied over it.
        list.Add() = item;
    }
    return true;
}

// Built once, on first use. QJsonObject keeps its keys sorted, so this order does not decide the
// order of the written JSON.
const std::vector<std::pair<QString, TFieldBinding>>& Bindings()
{
    using P = TProjectFields;
    static const std::vector<std::pair<QString, TFieldBinding>> bindings{
        {"Magic", IntField(&P::Magic)},
        {"Version", IntField(&P::Version)},
        {"Title", StringField(&P::Title)},
        {"AuthorName", StringField(&P::AuthorName)},
        {"Copyright", StringField(&P::Copyright)},
        {"WebSite", StringField(&P::WebSite)},
        {"EMail", StringField(&P::EMail)},
        {"DisableMouse", BoolField(&P::DisableMouse)},
        {"DisableKeyPress", BoolField(&P::DisableKeyPress)},
        {"CaptionLocation", IntField(&P::CaptionLocation)},
        {"CaptionFont",
         {[](const TScreenSaverFile& p) { return QJsonValue(FontToJson(p.CaptionFont)); },
          [](TScreenSaverFile& p, const QJsonValue& v, QString& why) { return FontFromJson(v, p.CaptionFont, why); }}},
        {"MediaPlayOrder", IntField(&P::MediaPlayOrder)},
        {"ImageInterval", IntField(&P::ImageInterval)},
        {"ImageEnlargeFit", BoolField(&P::ImageEnlargeFit)},
        {"ImageTile", BoolField(&P::ImageTile)},
        {"ImageRandomPosition", BoolField(&P::ImageRandomPosition)},
        {"MovieDisplaySize", IntField(&P::MovieDisplaySize)},
        {"MovieRandomPosition", BoolField(&P::MovieRandomPosition)},
        {"MovieMute", BoolField(&P::MovieMute)},
        {"FlashDisplaySize", IntField(&P::FlashDisplaySize)},
        {"FlashRandomPosition", BoolField(&P::FlashRandomPosition)},
        {"AutoFlip", BoolField(&P::AutoFlip)},
        {"FlashAllowMouse", BoolField(&P::FlashAllowMouse)},
        {"MusicPlayOrder", IntField(&P::MusicPlayOrder)},
        {"MusicInterval", IntField(&P::MusicInterval)},
        {"MusicRandomOne", BoolField(&P::MusicRandomOne)},
        {"MusicMute", BoolField(&P::MusicMute)},
        {"BackgroundKind", IntField(&P::BackgroundKind)},
        {"BackgroundSolidColor", IntField(&P::BackgroundSolidColor)},
        {"BackgroundRandomColor", BoolField(&P::BackgroundRandomColor)},
        {"BackgroundBeginColor", IntField(&P::BackgroundBeginColor)},
        {"BackgroundEndColor", IntField(&P::BackgroundEndColor)},
        {"BackgroundDirection", IntField(&P::BackgroundDirection)},
        {"BackgroundImageFile", StringField(&P::BackgroundImageFile)},
        {"BackgroundImageOffset", IntField(&P::BackgroundImageOffset)},
        {"BackgroundImageSize", IntField(&P::BackgroundImageSize)},
        {"BackgroundFillType", IntField(&P::BackgroundFillType)},
        {"EffectDelay", IntField(&P::EffectDelay)},
        {"EffectPlayOrder", IntField(&P::EffectPlayOrder)},
        {"Effects",
         {[](const TScreenSaverFile& p) {
              // Only the first EffectCount entries are written; the rest of the Effects array is
              // left out.
              QJsonArray a;
              for (qint32 i = 0; i < p.EffectCount; ++i)
                  a.append(p.Effects[static_cast<size_t>(i)]);
              return QJsonValue(a);
          },
          [](TScreenSaverFile& p, const QJsonValue& v, QString& why) {
              const QJsonArray a = v.toArray();
              // toArray gives an empty array for a value that is not an array, so the isArray test
              // is what refuses it; more than MaxEffects entries is refused before any entry is
              // read.
              if (!v.isArray() || a.size() > MaxEffects) {
                  why = QStringLiteral("an array of at most %1 integers").arg(MaxEffects);
                  return false;
              }
              // Values are gathered first, so a bad entry leaves the project's effects unchanged.
              std::vector<qint32> values;
              for (const QJsonValue& e : a) {
                  qint64 n = 0;
                  if (!ToInteger(e, kI32Min, kI32Max, n)) {
                      why = QStringLiteral("an array of integers");
                      return false;
                  }
                  values.push_back(qint32(n));
              }
              // SetEffects stores both the count and the entries; an empty array gives EffectCount
              // 0.
              p.SetEffects(values.data(), qint32(values.size()));
              return true;
          }}},
        {"Note", StringField(&P::Note)},
        {"BannerFileName", StringField(&P::BannerFileName)},
        {"StaticName", StringField(&P::StaticName)},
        {"SaleInformation", StringField(&P::SaleInformation)},
        {"PurchaseURL", StringField(&P::PurchaseURL)},
        {"UseSettingsBox", BoolField(&P::UseSettingsBox)},
        {"UseBanner", BoolField(&P::UseBanner)},
        {"UseStatic", BoolField(&P::UseStatic)},
        {"BannerOffset", IntField(&P::BannerOffset)},
        {"BannerSize", IntField(&P::BannerSize)},
        {"StaticOffset", IntField(&P::StaticOffset)},
        {"StaticSize", IntField(&P::StaticSize)},
        {"MediaList",
         {[](const TScreenSaverFile& p) { return QJsonValue(ItemsToJson(p.MediaList())); },
          [](TScreenSaverFile& p, const QJsonValue& v, QString& why) {
              // Passing the key name lets an item error point at MediaList[i].
              return ItemsFromJson(v, p.MediaList(), QStringLiteral("MediaList"), why);
          }}},
        {"MusicList",
         {[](const TScreenSaverFile& p) { return QJsonValue(ItemsToJson(p.MusicList())); },
          [](TScreenSaverFile& p, const QJsonValue& v, QString& why) {
              return ItemsFromJson(v, p.MusicList(), QStringLiteral("MusicList"), why);
          }}},
        {"ThemeName", StringField(&P::ThemeName)},
    };
    return bindings;
}

}  // namespace

// Every binding writes its key, so the result always holds the full key set, empty strings and
// empty arrays included.
QJsonObject ProjectToJson(const TScreenSaverFile& project)
{
    QJsonObject json;
    for (const auto& [key, binding] : Bindings())
        json.insert(key, binding.get(project));
    return json;
}

bool JsonToProject(const QJsonObject& json, TScreenSaverFile& project, QString& error)
{
    using S = std::function<bool(TScreenSaverFile&, const QJsonValue&, QString&)>;
    std::map<QString, S> setters;
    for (const auto& [key, binding] : Bindings())
        setters.emplace(key, binding.set);
    // SetDefaults keeps ThemeName, so it is cleared first; otherwise JSON without a ThemeName key
    // would inherit the theme of the project loaded before.
    project.ThemeName.clear();
    project.SetDefaults();
    // An empty where keeps top-level messages free of a location suffix; on false the project
    // holds its defaults plus the keys applied before the failing one.
    return ReadObject(json, project, setters, QString(), error);
}
