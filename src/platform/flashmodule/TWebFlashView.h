#pragma once
// The Flash view of the module: a widget holding a web view that shows the stage page,
// on which the Flash player (Ruffle) plays the item. The page reports its state by
// changing its title; the view then reads the state with a script call. Nothing in the
// page can call the view. Web items are fetched by the view itself (http and https only,
// no other host, a size limit) into a private folder and shown from there, so the page
// never reaches the network.

#include "platform/FlashModuleApi.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class QWebEngineView;
class TFlashPage;

class TWebFlashView : public QWidget, public TFlashView {
    Q_OBJECT
public:
    explicit TWebFlashView(QWidget* parent);
    ~TWebFlashView() override;

    QWidget* Widget() override { return this; }
    void SetEvents(TFlashViewEvents* events) override { m_events = events; }
    void Prepare() override;
    void LoadFile(const QString& path) override;
    void LoadBytes(const QByteArray& bytes, const QString& name) override;
    void LoadWebFlash(const QUrl& address) override;
    void LoadWebImage(const QUrl& address) override;
    void Clear() override;
    void Play() override;
    void Stop() override;
    void Rewind() override;
    bool IsPlaying() const override { return m_wantPlaying && m_content == TFlashContent::Flash; }
    TFlashContent Content() const override { return m_content; }
    std::optional<TFlashMovieInfo> Movie() const override { return m_movie; }
    void SetMouse(TFlashMouse mouse) override;
    void SetScale(TFlashScale scale) override;
    void SetBackground(QRgb colour) override;
    void SetTimeLimit(int limit_ms) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Starts a new load: later events of older loads are dropped.
    int BeginLoad(TFlashContent content, const QString& itemName);
    // Checks the SWF file at path and hands it to the page.
    void PlayFile(int generation, const QString& path);
    // Fetches a web item into the private folder, then plays or shows it.
    void Fetch(int generation, const QUrl& address);
    void FetchDone(int generation, QNetworkReply* reply);
    void StopFetching();
    // The private folder for a copy of the item, made anew; empty when it cannot be made.
    QString NewItemCopy(const QString& name);
    // Runs script on the page now, or once the page is ready.
    void RunOnStage(const QString& script);
    void StageLoaded(bool ok);
    void ReadState();
    void TakeState(int generation, const QVariant& state);
    void Fail(int generation, const QString& reason);
    void Configure();
    void ApplyMouse();
    void StartPassClock();
    void PausePassClock();

    QWebEngineView* m_web = nullptr;
    TFlashPage* m_page = nullptr;
    TFlashViewEvents* m_events = nullptr;
    bool m_stageReady = false;
    bool m_stageFailed = false;
    QStringList m_waiting;  // scripts for the page once it is ready

    int m_generation = 0;
    TFlashContent m_content = TFlashContent::None;
    QString m_itemName;
    bool m_shown = false;
    bool m_wantPlaying = true;
    std::optional<TFlashMovieInfo> m_movie;
    std::unique_ptr<QTemporaryDir> m_itemFolder;  // private copy of a packed or web item
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_fetch;
    std::unique_ptr<QFile> m_fetchFile;
    QString m_fetchError;

    TFlashMouse m_mouse = TFlashMouse::Refused;
    TFlashScale m_scale = TFlashScale::Fit;
    QRgb m_background = 0xff000000;
    int m_limit_ms = 30000;
    QTimer m_limitTimer;

    // Play time of the current pass, for FlashPlayedThrough.
    QElapsedTimer m_passClock;
    qint64 m_passPlayed_ms = 0;
    qint64 m_passLength_ms = 0;
    bool m_passReported = false;
    QTimer m_passTimer;
};
