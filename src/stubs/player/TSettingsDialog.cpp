/*
 * Builds the settings dialog from the project. It has an optional banner, an About page with a
 * preview, publisher details, links and an order button, and, when the project allows, an Options
 * page bound to the viewer settings. Pictures are read through player::ReadPlace and decoded by
 * the same picture decoder as the show, at the size they are shown. Chosen merges the controls
 * into the stored settings, and accept saves them only when the Options page exists; Cancel saves
 * nothing.
 */
#include "TSettingsDialog.h"

#include "PlayerLog.h"
#include "TQtPictureDecoder.h"
#include "ViewerSettings.h"

#include "system/UnitGlobe.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// An empty address gives escaped plain text with no link. A click on a link is routed by hand:
// mailto links go to OpenMailAddress, and anything else goes to OpenWebPage.
QLabel* Link(const QString& text, const QString& address)
{
    auto* label = new QLabel;
    if (address.isEmpty()) {
        label->setText(text.toHtmlEscaped());
        label->setTextFormat(Qt::RichText);
        return label;
    }
    // The address is percent-encoded through QUrl, and both the address and the text are
    // HTML-escaped, so quotes or angle brackets in project text cannot break the anchor markup.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QString::fromUtf8(QUrl(address).toEncoded()).toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Qt's own link opening is off, so every activated link goes through the handler below.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, [](const QString& link) {
        if (link.startsWith(QLatin1String("mailto:")))
            OpenMailAddress(link);
        else
            OpenWebPage(link);
    });
    return label;
}

QPlainTextEdit* ReadOnlyText(const QString& text)
{
    auto* edit = new QPlainTextEdit(text);
    edit->setReadOnly(true);
    // The height is held between 48 and 96 pixels; longer notes scroll inside the box instead of
    // growing the page.
    edit->setMinimumHeight(48);
    edit->setMaximumHeight(96);
    return edit;
}

}  // namespace

TSettingsDialog::TSettingsDialog(const player::TShowInputs& inputs, QWidget* parent)
    : QDialog(parent)
    , m_inputs(inputs)
{
    const player::TPlayerProject& p = inputs.Project;
    // A project without a title gets a generic window title.
    setWindowTitle(Text(p.Title).isEmpty() ? QStringLiteral("Screen Saver Settings")
                                           : QStringLiteral("%1 Settings").arg(Text(p.Title)));
    auto* layout = new QVBoxLayout(this);
    if (p.UseBanner) {
        // The banner is decoded for 440x64 and stretched to exactly that size. A picture that
        // cannot be read is only logged, and the banner is left out.
        const QPixmap banner = PictureOf(player::BannerPlace(inputs), QSize(440, 64));
        if (!banner.isNull()) {
            auto* label = new QLabel;
            label->setObjectName(QStringLiteral("Banner"));
            label->setPixmap(banner);
            label->setFixedSize(440, 64);
            layout->addWidget(label, 0, Qt::AlignHCenter);
        }
    }
    m_tabs = new QTabWidget;
    m_tabs->addTab(MakeAboutPage(), QStringLiteral("About"));
    // Chosen and accept test m_interval to know whether the Options page was built.
    if (p.UseSettingsBox)
        m_tabs->addTab(MakeOptionsPage(), QStringLiteral("Options"));
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSettingsDialog::reject);
    layout->addWidget(buttons);
}

// Accepts only a valid absolute http or https address with a host. Anything else, such as a mailto
// address or a bare word, gives an empty string, which later disables the order button.
QString TSettingsDialog::OrderAddress(const std::string& purchaseUrl)
{
    const QString address = Text(purchaseUrl).trimmed();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    const QString scheme = url.scheme().toLower();
    // The trimmed text is returned as the project wrote it, not in QUrl's normalized form.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? address : QString();
}

QPixmap TSettingsDialog::PictureOf(const player::TItemPlace& place, QSize size) const
{
    std::vector<unsigned char> bytes;
    std::string error;
    player::TImage picture;
    TQtPictureDecoder decoder;
    // The decoder gets the label size, so a large JPEG can be decoded at a reduced scale. A read
    // or decode failure is logged with the place and gives a null pixmap.
    if (!player::ReadPlace(place, bytes, error) ||
        !decoder.Decode(bytes, size.width(), size.height(), picture, error)) {
        PlayerLog(QStringLiteral("settings dialog picture %1: %2")
                      .arg(QString::fromStdString(place.Where), QString::fromStdString(error)));
        return QPixmap();
    }
    // A deep copy: the pixels of picture go when this function returns.
    const QImage image = QImage(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                                static_cast<qsizetype>(picture.Width) * 4, QImage::Format_RGB32)
                             .copy();
    // The decoder's output is opaque, so RGB32 reads its words correctly. The picture is stretched
    // to the exact size, ignoring aspect ratio, to fill the fixed-size label.
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QWidget* TSettingsDialog::MakeAboutPage()
{
    const player::TPlayerProject& p = m_inputs.Project;
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    // The preview is shown only when the project enables it and its picture decodes; otherwise the
    // column takes the whole row.
    if (p.UseStatic) {
        const QPixmap preview = PictureOf(player::PreviewPlace(m_inputs), QSize(153, 113));
        if (!preview.isNull()) {
            auto* label = new QLabel;
            label->setObjectName(QStringLiteral("Preview"));
            label->setPixmap(preview);
            label->setFixedSize(153, 113);
            row->addWidget(label, 0, Qt::AlignTop);
        }
    }
    auto* column = new QVBoxLayout;
    row->addLayout(column, 1);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(Text(p.Title).toHtmlEscaped()));
    title->setTextFormat(Qt::RichText);
    column->addWidget(title);
    if (!p.Note.empty())
        column->addWidget(ReadOnlyText(Text(p.Note)));
    auto* form = new QFormLayout;
    if (!p.AuthorName.empty())
        form->addRow(QStringLiteral("Publisher:"), new QLabel(Text(p.AuthorName)));
    if (!p.Copyright.empty())
        form->addRow(QStringLiteral("Copyright:"), new QLabel(Text(p.Copyright)));
    if (!p.WebSite.empty()) {
        QString site = Text(p.WebSite).trimmed();
        if (!site.contains(QLatin1String("://")))
            site.prepend(QStringLiteral("http://"));
        // Only an address that IsOpenableAddress accepts becomes a link; otherwise the site shows
        // as plain text.
        form->addRow(QStringLiteral("Web site:"), Link(Text(p.WebSite), IsOpenableAddress(site) ? site : QString()));
    }
    if (!p.EMail.empty()) {
        const QString mail = QStringLiteral("mailto:") + Text(p.EMail).trimmed();
        form->addRow(QStringLiteral("E-mail:"), Link(Text(p.EMail), IsOpenableAddress(mail, true) ? mail : QString()));
    }
    column->addLayout(form);
    if (!p.SaleInformation.empty())
        column->addWidget(ReadOnlyText(Text(p.SaleInformation)));
    const QString order = OrderAddress(p.PurchaseURL);
    m_order = new QPushButton(QStringLiteral("Order Now"));
    m_order->setObjectName(QStringLiteral("Order"));
    // The button is visible whenever the project has a purchase address, but enabled only when
    // OrderAddress accepted it.
    m_order->setEnabled(!order.isEmpty());
    m_order->setVisible(!p.PurchaseURL.empty());
    // The checked address is captured by value, so a click opens exactly what OrderAddress
    // returned.
    connect(m_order, &QPushButton::clicked, this, [order] { OpenWebPage(order); });
    column->addWidget(m_order, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QWidget* TSettingsDialog::MakeOptionsPage()
{
    // The controls start from the settings stored for this project.
    const player::TViewerSettings s = LoadViewerSettings(m_inputs.Project);
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_interval = new QSpinBox;
    m_interval->setObjectName(QStringLiteral("ImageInterval"));
    m_interval->setRange(player::kViewerIntervalMin_s, player::kViewerIntervalMax_s);
    m_interval->setSuffix(QStringLiteral(" s"));
    m_interval->setValue(s.ImageInterval_s);
    form->addRow(QStringLiteral("Show each picture for:"), m_interval);
    m_effects = new QCheckBox(QStringLiteral("Transition effects"));
    m_effects->setObjectName(QStringLiteral("Effects"));
    m_effects->setChecked(s.Effects);
    form->addRow(m_effects);
    m_music = new QCheckBox(QStringLiteral("Music"));
    m_music->setObjectName(QStringLiteral("Music"));
    m_music->setChecked(s.Music);
    form->addRow(m_music);
    m_random = new QCheckBox(QStringLiteral("Random order"));
    m_random->setObjectName(QStringLiteral("RandomOrder"));
    m_random->setChecked(s.RandomOrder);
    form->addRow(m_random);
    return page;
}

player::TViewerSettings TSettingsDialog::Chosen() const
{
    // Starts from the stored settings, so fields without a control keep their values. Without the
    // Options page, the stored settings are returned unchanged.
    player::TViewerSettings s = LoadViewerSettings(m_inputs.Project);
    if (!m_interval)
        return s;
    s.ImageInterval_s = m_interval->value();
    s.Effects = m_effects->isChecked();
    s.Music = m_music->isChecked();
    s.RandomOrder = m_random->isChecked();
    return s;
}

void TSettingsDialog::accept()
{
    // Saves only when the Options page was built; the dialog closes as accepted either way.
    if (m_interval)
        SaveViewerSettings(m_inputs.Project, Chosen());
    QDialog::accept();
}
