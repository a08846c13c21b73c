/*
 * Builds and runs the screen saver's settings dialog from an empty in-memory template; every
 * control is made in WM_INITDIALOG and sized by measuring its text at the screen's DPI. The About
 * page shows the project's pictures, texts and links, and each address is checked before it may be
 * opened. The optional Options page edits viewer settings that are loaded from, and saved to, a
 * per-title key in the current user's registry. RunWinSettings runs its own modal message loop
 * with the owner disabled until a command sets Done, then destroys the window and frees the
 * bitmaps and fonts gathered in TDialog.
 */
#include "WinSettings.h"

#include "WinBitmap.h"
#include "WinLog.h"
#include "WinText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Each project title gets its own key below this path under HKEY_CURRENT_USER.
constexpr const wchar_t* SettingsRoot = L"Software\\Tavolin\\";
// Registry key names hold at most 255 characters; the title part is cut to this.
constexpr int MaxKeyName = 255;

// Pictures are decoded and stretched to exactly these pixel sizes, unscaled by DPI, while the
// other measures pass through S.
constexpr int BannerWidth = 440;
constexpr int BannerHeight = 64;
constexpr int PreviewWidth = 153;
constexpr int PreviewHeight = 113;
constexpr COLORREF LinkColour = RGB(0, 0, 204);

enum : int {
    IdTab = 100,
    IdBanner,
    IdPreview,
    IdWebLink,
    IdMailLink,
    IdOrder,
    IdInterval,
    IdUpDown,
    IdEffects,
    IdMusic,
    IdRandom,
    // Shared by every control that sends no command the dialog handles.
    IdStatic = 0xFFFF,
};

// Page numbers equal tab indexes: About is always inserted first, and Options second when present.
enum { AboutPage = 0, OptionsPage = 1, PageCount = 2 };

bool IsSpace(wchar_t c)
{
    // ASCII control whitespace and space, NEL, no-break space and the other Unicode space
    // characters, so padding of any of these kinds is trimmed.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::wstring Trimmed(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    // Searching backwards from position 0 only tests a match at the start, so no scan over the
    // rest of the text.
    return text.rfind(prefix, 0) == 0;
}

std::wstring Lower(std::wstring text)
{
    // Only ASCII letters are lowered, which is enough for scheme names, whose characters are
    // checked to be ASCII afterwards.
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

bool IsHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Characters a strict address never holds as they are, and stray percent signs.
bool HasOnlyAddressCharacters(const std::wstring& address)
{
    static const std::wstring refused = L"\"<>\\^`{|}";
    for (std::size_t i = 0; i < address.size(); ++i) {
        const wchar_t c = address[i];
        // Space and every control character below it, DEL and the listed characters fail the
        // address.
        if (c <= 0x20 || c == 0x7F || refused.find(c) != std::wstring::npos)
            return false;
        // A percent sign needs two hex digits after it: "a%2Fb" passes, while "a%2" and "a%zz"
        // fail; i + 2 >= size catches a sign too close to the end.
        if (c == L'%' && (i + 2 >= address.size() || !IsHex(address[i + 1]) || !IsHex(address[i + 2])))
            return false;
    }
    return true;
}

// Takes the text after "http:" or "https:" and needs "//" plus a non-empty host; the authority
// ends at the first '/', '?' or '#', or at the end.
bool HasHost(const std::wstring& rest)
{
    if (!StartsWith(rest, L"//"))
        return false;
    const std::size_t end = rest.find_first_of(L"/?#", 2);
    std::wstring authority = rest.substr(2, end == std::wstring::npos ? std::wstring::npos : end - 2);
    // User information before the last '@' is dropped, so "//user@host" checks just "host".
    const std::size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos)
        authority.erase(0, at + 1);
    std::wstring host;
    std::wstring port;
    // A bracketed literal: the host is what lies inside, and only ":port" may follow the closing
    // bracket, e.g. "[::1]:8080" gives host "::1" and port "8080".
    if (StartsWith(authority, L"[")) {
        const std::size_t close = authority.find(L']');
        if (close == std::wstring::npos)
            return false;
        host = authority.substr(1, close - 1);
        const std::wstring after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != L':')
                return false;
            port = after.substr(1);
        }
    } else {
        // The last colon splits off the port: "host:80" gives "host" and "80". With no colon,
        // substr(0, npos) takes the whole authority as host. Any colon or bracket left in the host
        // fails it.
        const std::size_t colon = authority.rfind(L':');
        host = authority.substr(0, colon);
        if (colon != std::wstring::npos)
            port = authority.substr(colon + 1);
        if (host.find_first_of(L"[]:") != std::wstring::npos)
            return false;
    }
    // The port may be empty ("host:" passes) but holds digits only.
    for (wchar_t c : port) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return !host.empty();
}

// The font of the dialog and its bold and underlined forms.
struct TFonts {
    HFONT Normal = nullptr;
    HFONT Bold = nullptr;
    HFONT Link = nullptr;
};

// Lives on RunWinSettings's stack for one run; DialogProc reaches it through the window's user
// data, and Bitmaps lists every picture made so all can be deleted after the window is gone.
struct TDialog {
    HINSTANCE Instance = nullptr;
    const player::TShowInputs* Inputs = nullptr;
    player::TPictureDecoder* Decoder = nullptr;
    HWND Window = nullptr;
    HWND Tab = nullptr;
    TFonts Fonts;
    int Dpi = 96;
    std::vector<HBITMAP> Bitmaps;
    // Controls of each page, shown and hidden together; those made with page -1 belong to no page
    // and stay visible.
    std::array<std::vector<HWND>, PageCount> Pages;
    bool HasOptions = false;
    std::wstring WebAddress;
    std::wstring MailAddress;
    std::wstring OrderAddress;
    HWND WebLink = nullptr;
    HWND MailLink = nullptr;
    HWND Interval = nullptr;
    HWND UpDown = nullptr;
    HWND Effects = nullptr;
    HWND Music = nullptr;
    HWND Random = nullptr;
    player::TViewerSettings Loaded;
    bool Done = false;

    // Scales a 96-DPI measure to the screen: at 144 DPI, S(10) is 15.
    int S(int pixels) const { return MulDiv(pixels, Dpi, 96); }
};

void Log(const std::string& text)
{
    WinLog("settings dialog " + text);
}

// Text for an edit control: line ends as CR LF.
std::wstring EditText(const std::wstring& text)
{
    std::wstring out;
    // Room for about one added CR per 16 characters.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A lone LF gets a CR before it and a lone CR an LF after it: "a\nb" and "a\rb" both
        // become "a\r\nb", while an existing CR LF stays as it is.
        if (c == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            out += L'\r';
        out += c;
        if (c == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'))
            out += L'\n';
    }
    return out;
}

constexpr UINT StaticTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;

// The size text takes in font, wrapped at width (or on one line when width is 0).
SIZE Measure(HWND window, HFONT font, const std::wstring& text, int width)
{
    // Width 0 measures unwrapped on one line up to 0x7FFF wide.
    RECT r{0, 0, width > 0 ? width : 0x7FFF, 0};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    // Empty text is measured as one space, so an empty label still gets a line's height.
    const std::wstring shown = text.empty() ? std::wstring(L" ") : text;
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    // Wrapped text is measured with flags matching the static and edit styles, so the height found
    // fits the wrapping the control draws.
    format |= width > 0 ? StaticTextFormat : DT_SINGLELINE;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {r.right - r.left, r.bottom - r.top};
}

HWND Child(TDialog& d, int page, const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle,
           RECT r, int id, HFONT font)
{
    // Controls of pages other than About start hidden, as About is the tab selected first.
    const bool visible = page < 0 || page == AboutPage;
    HWND child = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | (visible ? WS_VISIBLE : 0) | style,
                                 r.left, r.top, r.right - r.left, r.bottom - r.top, d.Window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), d.Instance, nullptr);
    if (!child)
        return nullptr;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : d.Fonts.Normal), FALSE);
    if (page >= 0)
        d.Pages[static_cast<std::size_t>(page)].push_back(child);
    return child;
}

// A static text wrapped at its width, placed at x, y; returns its bottom.
int Label(TDialog& d, int page, const std::wstring& text, int x, int y, int width, HFONT font, int id = IdStatic,
          HWND* made = nullptr)
{
    const SIZE size = Measure(d.Window, font ? font : d.Fonts.Normal, text, width);
    DWORD style = SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL;
    // Only labels with their own id notify, so link labels send STN_CLICKED while plain ones stay
    // silent.
    if (id != IdStatic)
        style |= SS_NOTIFY;
    HWND label = Child(d, page, WC_STATICW, text, style, 0, {x, y, x + width, y + size.cy}, id, font);
    if (made)
        *made = label;
    return y + size.cy;
}

// A read-only text box as tall as its text within the limits; returns its bottom.
int ReadOnlyText(TDialog& d, const std::wstring& text, int x, int y, int width)
{
    const std::wstring shown = EditText(text);
    // Two client edges plus a scaled inner margin of 6.
    const int frame = 2 * GetSystemMetrics(SM_CXEDGE) + d.S(6);
    // Measured at a width less the frame and a scroll bar, so the height found still holds when
    // the bar is shown.
    const int textHeight = Measure(d.Window, d.Fonts.Normal, shown, width - frame - GetSystemMetrics(SM_CXVSCROLL)).cy;
    // Kept between 48 and 96 scaled; at 96 DPI a text needing 130 gets 96 and a scroll bar, one
    // needing 20 gets 48.
    const int height = std::clamp(textHeight + frame, d.S(48), d.S(96));
    DWORD style = WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
    if (textHeight + frame > height)
        style |= WS_VSCROLL;
    Child(d, AboutPage, WC_EDITW, shown, style, WS_EX_CLIENTEDGE, {x, y, x + width, y + height}, IdStatic, nullptr);
    return y + height;
}

// A picture of place decoded and stretched to exactly width x height; null (and a line
// in the player log) when it cannot be read or decoded.
HBITMAP PictureOf(TDialog& d, const player::TItemPlace& place, int width, int height)
{
    std::vector<unsigned char> bytes;
    std::string error;
    player::TImage picture;
    if (!player::ReadPlace(place, bytes, error) || !d.Decoder->Decode(bytes, width, height, picture, error) ||
        picture.Empty()) {
        Log("picture " + place.Where + ": " + (error.empty() ? std::string("nothing decoded") : error));
        return nullptr;
    }
    BITMAPINFO target = TopDownBitmapInfo(width, height);
    // The source header describes the decoded size and the target the asked-for size, so
    // StretchDIBits scales if the decoder returned another size.
    BITMAPINFO source = target;
    source.bmiHeader.biWidth = picture.Width;
    source.bmiHeader.biHeight = -picture.Height;

    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = bitmap ? CreateCompatibleDC(screen) : nullptr;
    bool drawn = false;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        SetStretchBltMode(memory, HALFTONE);
        // HALFTONE scaling for smoother results, with the brush origin reset after choosing that
        // mode.
        SetBrushOrgEx(memory, 0, 0, nullptr);
        drawn = StretchDIBits(memory, 0, 0, width, height, 0, 0, picture.Width, picture.Height, picture.Pixels.data(),
                              &source, DIB_RGB_COLORS, SRCCOPY) != 0;
        // Flushes pending GDI drawing before the pixels are touched directly below.
        GdiFlush();
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    if (!drawn) {
        Log("picture " + place.Where + ": cannot be drawn");
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // Sets the top byte of every pixel to 0xFF, making the bitmap opaque whatever the drawing left
    // there.
    for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i)
        pixels[i] |= 0xFF000000u;
    // Deleted by RunWinSettings after the dialog window is destroyed.
    d.Bitmaps.push_back(bitmap);
    return bitmap;
}

void Picture(TDialog& d, int page, HBITMAP bitmap, RECT r, int id)
{
    HWND picture = Child(d, page, WC_STATICW, L"", SS_BITMAP, 0, r, id, nullptr);
    if (picture)
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

// The About page in the area starting at left, top of the given width; returns its bottom.
int MakeAboutPage(TDialog& d, int left, int top, int width)
{
    const player::TShowInputs& inputs = *d.Inputs;
    const player::TPlayerProject& p = inputs.Project;
    const int gap = d.S(10);
    int columnLeft = left;
    int bottom = top;
    // When the preview decodes, the text column starts to its right; otherwise it takes the whole
    // width.
    if (p.UseStatic) {
        if (HBITMAP preview = PictureOf(d, player::PreviewPlace(inputs), PreviewWidth, PreviewHeight)) {
            Picture(d, AboutPage, preview, {left, top, left + PreviewWidth, top + PreviewHeight}, IdPreview);
            columnLeft = left + PreviewWidth + gap;
            bottom = top + PreviewHeight;
        }
    }
    const int columnWidth = left + width - columnLeft;
    const int spacing = d.S(6);
    int y = top;
    y = Label(d, AboutPage, Wide(p.Title), columnLeft, y, columnWidth, d.Fonts.Bold) + spacing;
    if (!p.Note.empty())
        y = ReadOnlyText(d, Wide(p.Note), columnLeft, y, columnWidth) + spacing;

    struct TRow {
        const wchar_t* Caption;
        std::wstring Text;
        std::wstring Address;
        int Id;
    };
    std::vector<TRow> rows;
    if (!p.AuthorName.empty())
        rows.push_back({L"Publisher:", Wide(p.AuthorName), {}, IdStatic});
    if (!p.Copyright.empty())
        rows.push_back({L"Copyright:", Wide(p.Copyright), {}, IdStatic});
    if (!p.WebSite.empty()) {
        std::wstring site = Trimmed(Wide(p.WebSite));
        if (site.find(L"://") == std::wstring::npos)
            site.insert(0, L"http://");
        // An address failing the check becomes empty: the row then shows as plain text rather than
        // a link, and clicking it opens nothing. The row shows the text as given either way.
        d.WebAddress = IsWinOpenableAddress(site) ? site : std::wstring();
        rows.push_back({L"Web site:", Wide(p.WebSite), d.WebAddress, IdWebLink});
    }
    if (!p.EMail.empty()) {
        const std::wstring mail = L"mailto:" + Trimmed(Wide(p.EMail));
        d.MailAddress = IsWinOpenableAddress(mail, true) ? mail : std::wstring();
        rows.push_back({L"E-mail:", Wide(p.EMail), d.MailAddress, IdMailLink});
    }
    // The caption column is as wide as the widest caption, so all values line up.
    int captionWidth = 0;
    for (const TRow& row : rows)
        captionWidth = std::max<int>(captionWidth, Measure(d.Window, d.Fonts.Normal, row.Caption, 0).cx);
    const int valueLeft = columnLeft + captionWidth + d.S(8);
    const int valueWidth = columnLeft + columnWidth - valueLeft;
    for (const TRow& row : rows) {
        const bool link = !row.Address.empty();
        Label(d, AboutPage, row.Caption, columnLeft, y, captionWidth, nullptr);
        HWND value = nullptr;
        y = Label(d, AboutPage, row.Text, valueLeft, y, valueWidth, link ? d.Fonts.Link : nullptr,
                  link ? row.Id : IdStatic, &value);
        y += d.S(4);
        if (link && row.Id == IdWebLink)
            d.WebLink = value;
        if (link && row.Id == IdMailLink)
            d.MailLink = value;
    }
    // Rows end with a gap of 4; this brings the gap after the last row up to spacing, like the
    // other blocks.
    if (!rows.empty())
        y += spacing - d.S(4);
    if (!p.SaleInformation.empty())
        y = ReadOnlyText(d, Wide(p.SaleInformation), columnLeft, y, columnWidth) + spacing;
    // An address failing the check leaves the Order button shown but disabled.
    d.OrderAddress = WinOrderAddress(p.PurchaseURL);
    if (!p.PurchaseURL.empty()) {
        const std::wstring caption = L"Order Now";
        const int buttonWidth = std::max<int>(d.S(75), Measure(d.Window, d.Fonts.Normal, caption, 0).cx + d.S(16));
        HWND order = Child(d, AboutPage, WC_BUTTONW, caption, WS_TABSTOP | BS_PUSHBUTTON, 0,
                           {columnLeft, y, columnLeft + buttonWidth, y + d.S(23)}, IdOrder, nullptr);
        if (order && d.OrderAddress.empty())
            EnableWindow(order, FALSE);
        y += d.S(23) + spacing;
    }
    // The lower of preview and texts; the trailing spacing is taken off.
    return std::max(bottom, y - spacing);
}

// The Options page; returns its bottom.
int MakeOptionsPage(TDialog& d, int left, int top, int width)
{
    const player::TViewerSettings& s = d.Loaded;
    const std::wstring caption = L"Show each picture for:";
    const int rowHeight = d.S(21);
    const SIZE captionSize = Measure(d.Window, d.Fonts.Normal, caption, 0);
    const int fieldLeft = left + captionSize.cx + d.S(8);
    const int fieldWidth = d.S(56);
    // The caption is centred vertically within the field's row height.
    Label(d, OptionsPage, caption, left, top + (rowHeight - captionSize.cy) / 2, captionSize.cx, nullptr);
    d.Interval = Child(d, OptionsPage, WC_EDITW, std::to_wstring(s.ImageInterval_s),
                       WS_TABSTOP | ES_NUMBER | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                       {fieldLeft, top, fieldLeft + fieldWidth, top + rowHeight}, IdInterval, nullptr);
    // At most two digits can be typed, which with ES_NUMBER gives 0 to 99 before clamping.
    SendMessageW(d.Interval, EM_SETLIMITTEXT, 2, 0);
    // Made with an empty rectangle: once it has a buddy, UDS_ALIGNRIGHT places it at the edit
    // box's right edge.
    d.UpDown =
        Child(d, OptionsPage, UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
              {0, 0, 0, 0}, IdUpDown, nullptr);
    SendMessageW(d.UpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(d.Interval), 0);
    SendMessageW(d.UpDown, UDM_SETRANGE32, player::kViewerIntervalMin_s, player::kViewerIntervalMax_s);
    SendMessageW(d.UpDown, UDM_SETPOS32, 0, s.ImageInterval_s);
    const std::wstring unit = L"s";
    const SIZE unitSize = Measure(d.Window, d.Fonts.Normal, unit, 0);
    const int unitLeft = fieldLeft + fieldWidth + d.S(4);
    Label(d, OptionsPage, unit, unitLeft, top + (rowHeight - unitSize.cy) / 2, unitSize.cx + d.S(2), nullptr);

    int y = top + rowHeight + d.S(8);
    const auto check = [&](const wchar_t* text, bool checked, int id) {
        // Text width plus 24 scaled for the box itself, never wider than the page.
        const int boxWidth = std::min<int>(width, Measure(d.Window, d.Fonts.Normal, text, 0).cx + d.S(24));
        HWND box = Child(d, OptionsPage, WC_BUTTONW, text, WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                         {left, y, left + boxWidth, y + d.S(17)}, id, nullptr);
        SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        y += d.S(17) + d.S(6);
        return box;
    };
    d.Effects = check(L"Transition effects", s.Effects, IdEffects);
    d.Music = check(L"Music", s.Music, IdMusic);
    d.Random = check(L"Random order", s.RandomOrder, IdRandom);
    return y - d.S(6);
}

player::TViewerSettings Chosen(const TDialog& d)
{
    // Starts from the loaded settings, so values the page does not show are kept; without an
    // Options page they come back unchanged.
    player::TViewerSettings s = d.Loaded;
    if (!d.Interval)
        return s;
    BOOL failed = FALSE;
    const int position = static_cast<int>(SendMessageW(d.UpDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    BOOL translated = FALSE;
    const UINT typed = GetDlgItemInt(d.Window, IdInterval, &translated, FALSE);
    // The typed number wins, capped at 1000 so a huge value cannot turn negative as an int. When
    // the text does not parse (e.g. it is empty), the up-down position is used if readable,
    // otherwise the loaded interval stays.
    if (translated)
        s.ImageInterval_s = player::ClampViewerInterval(static_cast<int>(std::min<UINT>(typed, 1000)));
    else if (!failed)
        s.ImageInterval_s = player::ClampViewerInterval(position);
    s.Effects = SendMessageW(d.Effects, BM_GETCHECK, 0, 0) == BST_CHECKED;
    s.Music = SendMessageW(d.Music, BM_GETCHECK, 0, 0) == BST_CHECKED;
    s.RandomOrder = SendMessageW(d.Random, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return s;
}

void ShowPage(TDialog& d, int page)
{
    HWND focus = GetFocus();
    bool focusHidden = false;
    for (int i = 0; i < PageCount; ++i) {
        for (HWND child : d.Pages[static_cast<std::size_t>(i)]) {
            // If the focused control is on a page being hidden, focus moves to the tab control
            // rather than staying on an invisible control.
            if (i != page && child == focus)
                focusHidden = true;
            ShowWindow(child, i == page ? SW_SHOW : SW_HIDE);
        }
    }
    if (focusHidden)
        SetFocus(d.Tab);
}

void Open(HWND window, const std::wstring& address)
{
    // Empty means the address failed its check earlier: nothing is opened.
    if (address.empty())
        return;
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(window, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; lower values are error codes, logged as
    // they are.
    if (result <= 32)
        Log("cannot open the address (" + std::to_string(result) + ")");
}

// The pages' controls stand on the dialog's own background: a themed tab control would
// paint its body in another colour behind them, so it keeps the plain look.
void PlainLook(HWND tab)
{
    // Loaded at run time and looked up by name; without the library or function the tab keeps its
    // theme. The library is freed right after the call.
    HMODULE theming = LoadLibraryW(L"uxtheme.dll");
    if (!theming)
        return;
    using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    if (auto set =
            reinterpret_cast<TSetWindowTheme>(reinterpret_cast<void (*)()>(GetProcAddress(theming, "SetWindowTheme"))))
        set(tab, L" ", L" ");
    FreeLibrary(theming);
}

// Builds the whole dialog: banner, then a tab at a provisional height whose display area
// TCM_ADJUSTRECT reports, then the pages inside it, then the tab's real height, buttons, window
// size and position. Example: if the display area ends at 380 of 400, the 20 below it is kept, and
// the tab is sized so its display area ends pad below the tallest page.
void Layout(TDialog& d)
{
    const player::TShowInputs& inputs = *d.Inputs;
    const player::TPlayerProject& p = inputs.Project;
    const int margin = d.S(11);
    // At 96 DPI both are 440; at higher DPI the tab grows while the banner stays 440 wide,
    // centred.
    const int tabWidth = std::max(BannerWidth, d.S(440));
    const int clientWidth = tabWidth + 2 * margin;
    int y = margin;
    if (p.UseBanner) {
        if (HBITMAP banner = PictureOf(d, player::BannerPlace(inputs), BannerWidth, BannerHeight)) {
            const int x = (clientWidth - BannerWidth) / 2;
            Picture(d, -1, banner, {x, y, x + BannerWidth, y + BannerHeight}, IdBanner);
            y += BannerHeight + d.S(7);
        }
    }
    const int tabTop = y;
    const int provisional = 400;
    d.Tab = Child(d, -1, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS | TCS_TABS, 0,
                  {margin, tabTop, margin + tabWidth, tabTop + provisional}, IdTab, nullptr);
    const auto addTab = [&](int index, const wchar_t* text) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::wstring label = text;
        item.pszText = label.data();
        SendMessageW(d.Tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    };
    PlainLook(d.Tab);
    addTab(AboutPage, L"About");
    if (d.HasOptions)
        addTab(OptionsPage, L"Options");
    RECT display{0, 0, tabWidth, provisional};
    SendMessageW(d.Tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    const int pad = d.S(8);
    const int pageLeft = margin + display.left + pad;
    const int pageTop = tabTop + display.top + pad;
    const int pageWidth = display.right - display.left - 2 * pad;
    int pageBottom = MakeAboutPage(d, pageLeft, pageTop, pageWidth);
    if (d.HasOptions)
        pageBottom = std::max(pageBottom, MakeOptionsPage(d, pageLeft, pageTop, pageWidth));
    const int tabHeight = (pageBottom + pad - tabTop) + (provisional - display.bottom);
    // Moved to the bottom of the z-order, so the page controls, its siblings, lie above it.
    SetWindowPos(d.Tab, HWND_BOTTOM, margin, tabTop, tabWidth, tabHeight, SWP_NOACTIVATE);

    const int buttonWidth = d.S(75);
    const int buttonHeight = d.S(23);
    const int buttonTop = tabTop + tabHeight + d.S(7);
    const int cancelLeft = clientWidth - margin - buttonWidth;
    const int okLeft = cancelLeft - d.S(6) - buttonWidth;
    HWND ok = Child(d, -1, WC_BUTTONW, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                    {okLeft, buttonTop, okLeft + buttonWidth, buttonTop + buttonHeight}, IDOK, nullptr);
    Child(d, -1, WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0,
          {cancelLeft, buttonTop, cancelLeft + buttonWidth, buttonTop + buttonHeight}, IDCANCEL, nullptr);
    // Enter presses OK.
    SendMessageW(d.Window, DM_SETDEFID, IDOK, 0);
    // Again after the buttons were made, keeping the tab below every sibling.
    SetWindowPos(d.Tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    RECT frame{0, 0, clientWidth, buttonTop + buttonHeight + margin};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(d.Window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(d.Window, GWL_EXSTYLE));
    // Turns the wanted client size into the outer size for the dialog's styles.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND owner = GetWindow(d.Window, GW_OWNER);
    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The monitor of the owner, or of the dialog without one; if that fails, the primary work
    // area.
    if (GetMonitorInfoW(MonitorFromWindow(owner ? owner : d.Window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT centre = area;
    // Centred on a visible owner, otherwise on the work area, then clamped so the dialog stays
    // inside the work area; a dialog larger than the area keeps its left and top edges in it.
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &centre);
    int x = (centre.left + centre.right - width) / 2;
    int top = (centre.top + centre.bottom - height) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    top = std::max<int>(area.top, std::min<int>(top, area.bottom - height));
    SetWindowPos(d.Window, nullptr, x, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_INITDIALOG returns FALSE afterwards, so the dialog manager leaves this focus in place.
    SetFocus(ok);
}

TFonts MakeFonts()
{
    // When the stock font cannot be read, Bold and Link stay null and RunWinSettings falls back to
    // the normal font.
    TFonts fonts;
    fonts.Normal = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW base{};
    if (GetObjectW(fonts.Normal, sizeof base, &base) != sizeof base)
        return fonts;
    LOGFONTW bold = base;
    bold.lfWeight = FW_BOLD;
    fonts.Bold = CreateFontIndirectW(&bold);
    LOGFONTW link = base;
    link.lfUnderline = TRUE;
    fonts.Link = CreateFontIndirectW(&link);
    return fonts;
}

// Ends the dialog's message loop, which may be waiting for a message when the command
// came by a sent message (the close box, Alt+F4).
void Finish(TDialog& d)
{
    d.Done = true;
    PostMessageW(d.Window, WM_NULL, 0, 0);
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores the pointer; messages arriving earlier get the default
    // handling.
    auto* d = reinterpret_cast<TDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<TDialog*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
        d->Window = window;
        const std::wstring title = Wide(d->Inputs->Project.Title);
        // With no title the caption is a generic one.
        SetWindowTextW(window, title.empty() ? L"Screen Saver Settings" : (title + L" Settings").c_str());
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(d->Fonts.Normal), FALSE);
        Layout(*d);
        return FALSE;
    }
    case WM_COMMAND:
        if (!d)
            break;
        switch (LOWORD(wParam)) {
        case IDOK:
            // Saves only when the Options page exists; the save's result is not checked and the
            // dialog closes either way.
            if (d->HasOptions)
                SaveWinViewerSettings(d->Inputs->Project, Chosen(*d));
            Finish(*d);
            return TRUE;
        case IDCANCEL:
            Finish(*d);
            return TRUE;
        case IdOrder:
            if (HIWORD(wParam) == BN_CLICKED)
                Open(window, d->OrderAddress);
            return TRUE;
        case IdWebLink:
            if (HIWORD(wParam) == STN_CLICKED)
                Open(window, d->WebAddress);
            return TRUE;
        case IdMailLink:
            if (HIWORD(wParam) == STN_CLICKED)
                Open(window, d->MailAddress);
            return TRUE;
        default:
            break;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Shows the controls of the tab just chosen and hides the others.
        if (d && header->hwndFrom == d->Tab && header->code == TCN_SELCHANGE) {
            ShowPage(*d, static_cast<int>(SendMessageW(d->Tab, TCM_GETCURSEL, 0, 0)));
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<HWND>(lParam);
        // Link labels are drawn in the link colour on the button-face background; the returned
        // brush paints that background.
        if (d && control && (control == d->WebLink || control == d->MailLink)) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, LinkColour);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    }
    case WM_SETCURSOR: {
        const auto over = reinterpret_cast<HWND>(wParam);
        if (d && over && (over == d->WebLink || over == d->MailLink)) {
            // Hand cursor over a link; DWLP_MSGRESULT set to TRUE tells the system the cursor was
            // set.
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    }
    case WM_CLOSE:
        // The close box ends the dialog like Cancel, saving nothing.
        if (d)
            Finish(*d);
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the pages.
bool StepPage(TDialog& d, const MSG& msg)
{
    // GetKeyState is negative while a key is down, so a non-negative value means Ctrl is up. Only
    // keys sent to the dialog or its controls count.
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0)
        return false;
    if (msg.hwnd != d.Window && !IsChild(d.Window, msg.hwnd))
        return false;
    const int count = static_cast<int>(SendMessageW(d.Tab, TCM_GETITEMCOUNT, 0, 0));
    // With one page the key is still consumed, so Ctrl+Tab does not also move focus.
    if (count < 2)
        return true;
    const int current = static_cast<int>(SendMessageW(d.Tab, TCM_GETCURSEL, 0, 0));
    // Shift adds count - 1, which steps back modulo count: with two tabs, 0 goes to 1 either way.
    const int next = (current + (GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1)) % count;
    SendMessageW(d.Tab, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    ShowPage(d, next);
    return true;
}

}  // namespace

std::wstring WinViewerSettingsKey(const std::string& title)
{
    // Trimmed, with path separators and control characters turned to '_', and "_" for an empty
    // title, so every title names one valid key.
    std::wstring name = Trimmed(Wide(title));
    for (wchar_t& c : name) {
        if (c == L'/' || c == L'\\' || c < 0x20)
            c = L'_';
    }
    if (name.empty())
        name = L"_";
    if (name.size() > MaxKeyName) {
        std::size_t cut = MaxKeyName;
        // A high surrogate at the cut would be split from its partner, so it is dropped too,
        // leaving 254 characters.
        if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF)
            --cut;
        name.resize(cut);
    }
    return SettingsRoot + name;
}

bool IsWinOpenableAddress(const std::wstring& address, bool allowMailTo)
{
    // Only http and https with a host pass, or mailto when allowed with an address before any '?'
    // or '#'; every other scheme fails.
    const std::wstring text = Trimmed(address);
    if (text.empty() || !HasOnlyAddressCharacters(text))
        return false;
    const std::size_t colon = text.find(L':');
    // A colon at 0 would leave an empty scheme.
    if (colon == std::wstring::npos || colon == 0)
        return false;
    // The scheme is lowered first, so "HTTPS:" counts as "https:"; it must start with a letter and
    // then hold only letters, digits, '+', '-' and '.'.
    const std::wstring scheme = Lower(text.substr(0, colon));
    if (scheme[0] < L'a' || scheme[0] > L'z')
        return false;
    for (wchar_t c : scheme) {
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.'))
            return false;
    }
    const std::wstring rest = text.substr(colon + 1);
    if (scheme == L"http" || scheme == L"https")
        return HasHost(rest);
    if (allowMailTo && scheme == L"mailto")
        return !rest.substr(0, rest.find_first_of(L"?#")).empty();
    return false;
}

std::wstring WinOrderAddress(const std::string& purchaseUrl)
{
    const std::wstring address = Trimmed(Wide(purchaseUrl));
    // Returns the trimmed address, or empty when it fails the check.
    return IsWinOpenableAddress(address) ? address : std::wstring();
}

player::TViewerSettings LoadWinViewerSettings(const player::TPlayerProject& project)
{
    // Starts from the project's defaults; when the project does not use viewer settings, the
    // registry is not read.
    player::TViewerSettings s = player::ProjectViewerSettings(project);
    if (!s.Use)
        return s;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WinViewerSettingsKey(project.Title).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return s;
    const auto read = [key](const wchar_t* name, DWORD& value) {
        DWORD type = 0;
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof data)
            return false;
        value = data;
        return true;
    };
    DWORD value = 0;
    if (read(L"ImageInterval", value))
        s.ImageInterval_s = player::ClampViewerInterval(static_cast<int>(static_cast<std::int32_t>(value)));
    if (read(L"Effects", value))
        s.Effects = value != 0;
    if (read(L"Music", value))
        s.Music = value != 0;
    if (read(L"RandomOrder", value))
        s.RandomOrder = value != 0;
    RegCloseKey(key);
    return s;
}

bool SaveWinViewerSettings(const player::TPlayerProject& project, const player::TViewerSettings& settings)
{
    HKEY key = nullptr;
    // Creates the key if missing.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WinViewerSettingsKey(project.Title).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const auto write = [key](const wchar_t* name, DWORD value) {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
            ERROR_SUCCESS;
    };
    // The interval is clamped before writing; each later write comes before "&& ok", so all four
    // are tried even after a failure, and false means at least one failed.
    bool ok = write(L"ImageInterval", static_cast<DWORD>(player::ClampViewerInterval(settings.ImageInterval_s)));
    ok = write(L"Effects", settings.Effects ? 1 : 0) && ok;
    ok = write(L"Music", settings.Music ? 1 : 0) && ok;
    ok = write(L"RandomOrder", settings.RandomOrder ? 1 : 0) && ok;
    RegCloseKey(key);
    return ok;
}

int RunWinSettings(HINSTANCE instance, const player::TShowInputs& inputs, HWND owner, player::TPictureDecoder& decoder)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    TDialog d;
    d.Instance = instance;
    d.Inputs = &inputs;
    d.Decoder = &decoder;
    d.Fonts = MakeFonts();
    // Font copies that could not be made fall back to the normal font; the deletions below skip
    // that font.
    if (!d.Fonts.Bold)
        d.Fonts.Bold = d.Fonts.Normal;
    if (!d.Fonts.Link)
        d.Fonts.Link = d.Fonts.Normal;
    HDC screen = GetDC(nullptr);
    // Never below 96, so S never shrinks a measure.
    d.Dpi = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    d.HasOptions = inputs.Project.UseSettingsBox;
    d.Loaded = LoadWinViewerSettings(inputs.Project);

    // An empty template: the controls are made in WM_INITDIALOG, sized to their texts.
    struct TTemplate {
        DLGTEMPLATE Head;
        WORD Menu;
        WORD Class;
        WORD Title;
    };
    // Zero words after the header mean no menu, the default class and an empty title; the header
    // must start on a four-byte boundary. The placeholder size is replaced by Layout.
    alignas(4) TTemplate dialogTemplate{};
    dialogTemplate.Head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    dialogTemplate.Head.dwExtendedStyle = WS_EX_CONTROLPARENT;
    dialogTemplate.Head.cx = 200;
    dialogTemplate.Head.cy = 100;
    HWND window =
        CreateDialogIndirectParamW(instance, &dialogTemplate.Head, owner, DialogProc, reinterpret_cast<LPARAM>(&d));
    if (!window) {
        Log("cannot create the dialog window (" + std::to_string(GetLastError()) + ")");
    } else {
        // The owner is disabled only if it was enabled, and re-enabled only then.
        const bool ownerEnabled = owner && IsWindowEnabled(owner);
        if (ownerEnabled)
            EnableWindow(owner, FALSE);
        ShowWindow(window, SW_SHOW);
        MSG msg{};
        bool quit = false;
        while (!d.Done) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            // GetMessageW gives 0 for WM_QUIT and -1 on error; a quit is posted again after the
            // window goes, so the caller's loop sees it with its exit code.
            if (got <= 0) {
                quit = got == 0;
                break;
            }
            // Checked before IsDialogMessageW, which would otherwise treat Ctrl+Tab as a plain
            // Tab.
            if (StepPage(d, msg))
                continue;
            if (!IsDialogMessageW(window, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (ownerEnabled)
            EnableWindow(owner, TRUE);
        DestroyWindow(window);
        if (quit)
            PostQuitMessage(static_cast<int>(msg.wParam));
    }
    // Freed after the window and its static controls are destroyed, since those still show the
    // bitmaps until then.
    for (HBITMAP bitmap : d.Bitmaps)
        DeleteObject(bitmap);
    if (d.Fonts.Bold != d.Fonts.Normal)
        DeleteObject(d.Fonts.Bold);
    if (d.Fonts.Link != d.Fonts.Normal)
        DeleteObject(d.Fonts.Link);
    return 0;
}
