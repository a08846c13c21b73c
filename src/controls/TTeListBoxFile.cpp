/*
 * Draws file rows for a list whose content lives with its owner. TFileRowDelegate asks OnGetValue
 * for each row's four text lines at paint time and draws them beside the file's shell icon, so
 * placeholder rows from AddEmptyRows only set the row count. Mouse and key input runs through
 * RunUserInput, which turns selection changes made by the user into one OnChanged call. Row drags
 * and drops of local files are reported to OnRowMoved and OnFilesDropped; the list does not change
 * its own rows for them.
 */
#include "controls/TTeListBoxFile.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

QIcon ShellIcon(const QString& fileName)
{
    // One provider is kept for all rows. Addresses containing :// get the network icon, and an
    // empty or missing path gets the generic file icon instead of a lookup.
    static QFileIconProvider provider;
    if (fileName.contains(QLatin1String("://")))
        return provider.icon(QFileIconProvider::Network);
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return provider.icon(QFileIconProvider::File);
    return provider.icon(info);
}

class TFileRowDelegate : public QStyledItemDelegate {
public:
    explicit TFileRowDelegate(TTeListBoxFile* owner)
        : QStyledItemDelegate(owner)
        , m_owner(owner)
    {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Every row is ItemHeight tall, which lets the constructor turn on uniform item sizes.
        return {option.rect.width(), TTeListBoxFile::ItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        // Without OnGetValue, or for a row outside the list, nothing is drawn, not even the
        // selection fill.
        if (!m_owner->OnGetValue || row < 0 || row >= m_owner->count())
            return;
        const QRect rect = option.rect;
        const QPalette& palette = m_owner->palette();
        QColor textColor = palette.color(QPalette::Text);
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            painter->fillRect(rect, palette.color(QPalette::Highlight));
            textColor = palette.color(QPalette::HighlightedText);
        } else if (row == m_owner->HotRow()) {
            textColor = palette.color(QPalette::Highlight);
        }

        QString caption, fileName, fileInfo, fileSize;
        m_owner->OnGetValue(m_owner, row, caption, fileName, fileInfo, fileSize);

        ShellIcon(fileName).paint(painter, QRect(rect.left() + 8, rect.top() + 8, 32, 32));

        painter->save();
        painter->setPen(textColor);
        QFont bold = m_owner->font();
        bold.setBold(true);
        QFont normal = m_owner->font();
        normal.setBold(false);
        const int x = rect.left() + 50;
        // Rows are as wide as the visible list: long names are shortened in the middle.
        const int right = std::min(rect.right(), m_owner->viewport()->width() - 1);
        // For a 300-pixel viewport and a row starting at 0, the text starts at x = 50 and is 245
        // pixels wide.
        const int textWidth = right - x - 4;
        int y = rect.top() + 5;
        auto line = [&](const QFont& font, const QString& text) {
            painter->setFont(font);
            const QFontMetrics metrics(font);
            painter->drawText(QRect(x, y, textWidth, metrics.height()),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              metrics.elidedText(text, Qt::ElideMiddle, textWidth));
            // Lines advance by the height of text with both ascenders and descenders, so the four
            // lines stack evenly from 5 pixels below the row's top.
            y += metrics.boundingRect(QStringLiteral("Hfj")).height();
        };
        line(bold, caption);
        line(normal, fileName);
        line(normal, fileInfo);
        line(normal, fileSize);
        painter->restore();
    }

private:
    TTeListBoxFile* m_owner;
};

}  // namespace

TTeListBoxFile::TTeListBoxFile(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new TFileRowDelegate(this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    // Rows are dragged to reorder them; files and folders are dropped from outside.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::Box);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    // Only the user's own selection changes are reported: a change made by code (clearing
    // the box, setting the row) raises nothing, and its caller decides whether to notify.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_userInput > 0)
            m_selectionChangedByUser = true;
    });
}

void TTeListBoxFile::RunUserInput(const std::function<void()>& handle)
{
    // Only the outermost call clears and reports the flag, so nested input events raise OnChanged
    // at most once.
    const bool outermost = m_userInput == 0;
    if (outermost)
        m_selectionChangedByUser = false;
    ++m_userInput;
    handle();
    --m_userInput;
    if (outermost && m_selectionChangedByUser) {
        m_selectionChangedByUser = false;
        // OnChanged runs after the counter is back to zero, so selection changes made by its
        // handler count as made by code and raise nothing further.
        if (OnChanged)
            OnChanged(this);
    }
}

void TTeListBoxFile::mousePressEvent(QMouseEvent* event)
{
    RunUserInput([&] { QListWidget::mousePressEvent(event); });
}

void TTeListBoxFile::mouseReleaseEvent(QMouseEvent* event)
{
    RunUserInput([&] { QListWidget::mouseReleaseEvent(event); });
}

void TTeListBoxFile::keyPressEvent(QKeyEvent* event)
{
    RunUserInput([&] { QListWidget::keyPressEvent(event); });
}

void TTeListBoxFile::AddEmptyRows(int count)
{
    // Updates are held off so that adding many rows repaints once; a count of zero or less adds
    // nothing.
    setUpdatesEnabled(false);
    for (int i = 0; i < count; ++i)
        addItem(new QListWidgetItem());
    setUpdatesEnabled(true);
}

void TTeListBoxFile::mouseMoveEvent(QMouseEvent* event)
{
    // A point below the last row gives an invalid index whose row is -1, so the highlight clears
    // there just as it does on leaving.
    const int row = indexAt(event->position().toPoint()).row();
    if (row != m_hotRow) {
        m_hotRow = row;
        viewport()->update();
    }
    // Moves are wrapped too, because dragging with the button held can change the selection.
    RunUserInput([&] { QListWidget::mouseMoveEvent(event); });
}

void TTeListBoxFile::leaveEvent(QEvent* event)
{
    if (m_hotRow != -1) {
        m_hotRow = -1;
        viewport()->update();
    }
    QListWidget::leaveEvent(event);
}

int TTeListBoxFile::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TTeListBoxFile::SetItemIndex(int index)
{
    // Any index outside 0..count()-1 ends with no selection, not only -1.
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index);
}

void TTeListBoxFile::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    // Key releases do not change the selection, so they are not wrapped; OnKeyUp sees the key
    // after the list's own handling.
    if (OnKeyUp)
        OnKeyUp(this, event->key());
}

void TTeListBoxFile::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunUserInput([&] { QListWidget::mouseDoubleClickEvent(event); });
    // OnDblClick comes after any OnChanged from the same click. It also fires when the double
    // click lands below the rows.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

QStringList TTeListBoxFile::DroppedPaths(const QDropEvent* event)
{
    QStringList paths;
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

int TTeListBoxFile::DropRow(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // A drop below the rows goes to the last row. In an empty list this gives -1, which dropEvent
    // rejects.
    if (!index.isValid())
        return count() - 1;
    return index.row();
}

void TTeListBoxFile::AcceptFilesDrag(QDragMoveEvent* event)
{
    if (DroppedPaths(event).isEmpty()) {
        event->ignore();
        return;
    }
    // Taking the drop as a copy keeps the dragging application from deleting its files afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TTeListBoxFile::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        QListWidget::dragEnterEvent(event);
    else
        AcceptFilesDrag(event);
}

void TTeListBoxFile::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this)
        QListWidget::dragMoveEvent(event);
    else
        AcceptFilesDrag(event);
}

void TTeListBoxFile::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        // The rows themselves stay: the handler moves the record and the selection.
        const int from = ItemIndex();
        const int to = DropRow(event->position().toPoint());
        // Reporting a copy instead of a move stops the view that started the drag from removing
        // the dragged row when the drag ends. The dragged row is the selected one, because
        // pressing it selects it. Dragging row 2 onto row 5 reports 2 and 5; dropping a row on
        // itself reports nothing.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (from >= 0 && to >= 0 && from != to && OnRowMoved)
            OnRowMoved(this, from, to);
        return;
    }
    const QStringList paths = DroppedPaths(event);
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (OnFilesDropped)
        OnFilesDropped(this, paths);
}
