/*
 * Builds the sidebar from one list of rows in which each item carries its kind and a number, the
 * enum value of its section or capture mode. Clicks are dispatched on that pair, and the same pair
 * finds the row again when a count or a key changes. Clicking a section only writes to AppState;
 * the highlight is then read back from there, so the list is never the source of the current
 * section. The counts come from one filter model per section over the shared list of screenshots.
 */
#include "SidebarView.h"

#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/SidebarRowDelegate.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Settings/SettingsWindow.h"
#include "Tarnel/Shared/AddImageKey.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Numbered on from the delegate's last role, so that the kind and value share an item with the
// header flag and trailing text without overwriting them.
constexpr int kindRole = SidebarRowDelegate::HeaderRole + 1;
constexpr int valueRole = kindRole + 1;
constexpr int bottomBarPadding = 12;

QString keyText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

} // namespace

// Hands the application's shared objects to the other constructor. The coordinator is looked up
// inside the lambda, so only when a capture row is clicked.
SidebarView::SidebarView(QAbstractItemModel& screenshots, QWidget* parent)
    : SidebarView(
          screenshots, [](CaptureMode mode) { CaptureCoordinator::shared().start(mode); },
          &openSettingsWindow, HotkeyManager::shared(), parent)
{}

// The order matters: the rows are added first, because showBindings, countSection and
// highlightSection look rows up and use the result without a null check.
SidebarView::SidebarView(QAbstractItemModel& screenshots, StartCapture startCapture,
                         std::function<void()> openSettings, HotkeyManager& hotkeys, QWidget* parent)
    : QWidget(parent), m_startCapture(std::move(startCapture)), m_hotkeys(hotkeys),
      m_rows(new QStandardItemModel(this)), m_list(new QListView(this)),
      m_settings(
          new QPushButton(SymbolIcon::icon(QStringLiteral("gearshape")), QStringLiteral("Settings"), this))
{
    addRow(RowKind::Add, QStringLiteral("Add"), QStringLiteral("plus"));
    addRow(RowKind::Header, QStringLiteral("Library"), QString());
    for (const LibrarySection section : allCases<LibrarySection>())
        addRow(RowKind::Section, title(section), symbol(section), int(section));
    addRow(RowKind::Header, QStringLiteral("Capture"), QString());
    for (const CaptureMode mode : allCases<CaptureMode>())
        addRow(RowKind::Capture, shortTitle(mode), symbol(mode), int(mode));
    showBindings();
    connect(&hotkeys, &HotkeyManager::bindingsChanged, this, &SidebarView::showBindings);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new SidebarRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // Sections are chosen by click; arrow keys would move the highlight without choosing.
    m_list->setFocusPolicy(Qt::NoFocus);
    connect(m_list, &QListView::clicked, this, &SidebarView::rowClicked);

    for (const LibrarySection section : allCases<LibrarySection>()) {
        // The models are stored in the order of allCases and countSection indexes them by the
        // enum's number, so both orders must agree and start at 0. Each model has to be in
        // m_counts before its first count.
        auto* count = new SectionFilterModel(section, this);
        count->setSourceModel(&screenshots);
        m_counts.push_back(count);
        const auto recount = [this, section] { countSection(section); };
        // These two signals have the same signature and fit in one loop; the reset and layout
        // signals differ and are connected one by one.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(count, signal, this, recount);
        connect(count, &QAbstractItemModel::modelReset, this, recount);
        connect(count, &QAbstractItemModel::layoutChanged, this, recount);
        // The source may already hold rows, for which no signal will come.
        countSection(section);
    }

    connect(m_settings, &QPushButton::clicked, this,
            [openSettings = std::move(openSettings)] { openSettings(); });
    auto* bottomBar = new QVBoxLayout;
    bottomBar->setContentsMargins(bottomBarPadding, bottomBarPadding, bottomBarPadding, bottomBarPadding);
    bottomBar->addWidget(m_settings);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_list);
    column->addLayout(bottomBar);

    connect(&AppState::shared(), &AppState::sectionChanged, this, &SidebarView::highlightSection);
    highlightSection();
}

// Stores what rowClicked and row() later rely on. A row added without a value gets 0, so the two
// headers share the same kind and value, and row() would find just the first.
void SidebarView::addRow(RowKind kind, const QString& title, const QString& symbol, int value)
{
    auto* row = new QStandardItem(title);
    row->setData(int(kind), kindRole);
    row->setData(value, valueRole);
    row->setData(kind == RowKind::Header, SidebarRowDelegate::HeaderRole);
    // One style for every row: the theme's coloured icons take the text colour like the others.
    if (!symbol.isEmpty())
        row->setIcon(SymbolIcon::icon(symbol, InterfaceStyle::primary(palette())));
    switch (kind) {
    case RowKind::Add:
        row->setData(keyText(QKeySequence(addImageKey)), SidebarRowDelegate::TrailingTextRole);
        row->setToolTip(QStringLiteral("Add images: choose files, drop them here, or paste with ") +
                        keyText(QKeySequence(Qt::CTRL | Qt::Key_V)));
        // Enabled but not selectable: the row looks active and takes clicks, yet the view cannot
        // select it.
        row->setFlags(Qt::ItemIsEnabled);
        break;
    case RowKind::Header:
        row->setFlags(Qt::NoItemFlags);
        break;
    case RowKind::Section:
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        break;
    case RowKind::Capture:
        row->setFlags(Qt::ItemIsEnabled);
        break;
    }
    // The model owns the item from here on.
    m_rows->appendRow(row);
}

// Searches by kind and value instead of position, so rows can be moved or added without touching
// the callers. The kind is needed because numbers repeat: a section and a capture mode may both be
// 0. Returns null when nothing matches.
QStandardItem* SidebarView::row(RowKind kind, int value) const
{
    for (int index = 0; index < m_rows->rowCount(); ++index) {
        QStandardItem* item = m_rows->item(index);
        if (RowKind(item->data(kindRole).toInt()) == kind && item->data(valueRole).toInt() == value)
            return item;
    }
    return nullptr;
}

void SidebarView::countSection(LibrarySection section)
{
    const int count = m_counts[std::size_t(section)]->rowCount();
    // For 0 the text is empty, and the delegate then reserves no width for it.
    row(RowKind::Section, int(section))
        ->setData(count > 0 ? QString::number(count) : QString(), SidebarRowDelegate::TrailingTextRole);
}

// Runs at construction and on every bindingsChanged, and rewrites all the capture rows, so a key
// that was removed disappears too.
void SidebarView::showBindings()
{
    for (const CaptureMode mode : allCases<CaptureMode>())
        row(RowKind::Capture, int(mode))
            ->setData(m_hotkeys.binding(hotkeyId(mode)), SidebarRowDelegate::TrailingTextRole);
}

// Set quietly: the highlight shows the section, it does not choose one.
void SidebarView::highlightSection()
{
    const QModelIndex index = row(RowKind::Section, int(AppState::shared().section()))->index();
    {
        // Blocks the selection model's signals for this scope only; the view does not hear of the
        // change either.
        const QSignalBlocker quiet(m_list->selectionModel());
        m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current index without altering the selection made just before.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    // The view normally repaints on the signals blocked above, so the repaint has to be requested
    // here.
    m_list->viewport()->update();
}

void SidebarView::rowClicked(const QModelIndex& index)
{
    AppState& state = AppState::shared();
    const int value = index.data(valueRole).toInt();
    switch (RowKind(index.data(kindRole).toInt())) {
    case RowKind::Add:
        state.setShowImport(true);
        break;
    case RowKind::Capture:
        m_startCapture(CaptureMode(value));
        break;
    case RowKind::Section:
        state.setSection(LibrarySection(value));
        // Done whether or not the section differs from the current one, so a click on the section
        // already shown closes the editor as well.
        state.setSelectedID(std::nullopt);
        break;
    case RowKind::Header:
        break;
    }
    // A command row takes no highlight from the click.
    highlightSection();
}
