#include "MAppWnd.h"

#include "core/MSplash.h"
#include "core/MVersionCheck.h"
#include "data/db/MDbBackup.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "data/db/MSqlTransaction.h"
#include "settings/MDoYouKnowWidget.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MFocusStyle.h"
#include "views/MListFont.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

MAppWnd::MAppWnd()
{
    setListFontSizeForDpi(logicalDpiX());
    pathDbFile.clear();

    initPaths();

    m_networkManager = new QNetworkAccessManager();
    m_enabledActionsTimer = new QTimer(this);

    applyStyle();

    createActions();
    createMenus();
    createToolBar();
    createCentralWidget();

    // initPaths read and made nothing in a program folder that another account
    // owns or may change: the user says first whether it is to be used at all.
    if (!MProgramPaths::programOtherOwner.path.isEmpty()) {
        if (!MProgramInfoDlg::useProgramFolderOfOtherOwner(nullptr, MProgramPaths::programOtherOwner)) {
            m_ended = true;
            return;
        }
        MProgramPaths::prepareProgramFolder();
    }
    if (!QDir(pathData).exists()) {
        MMessageBox::critical(nullptr, tr("Błąd połączenia z bazą danych"),
                              tr("Nie można odnaleźć katalogu z bazą danych."));
        chooseDataFolder();
        return;
    }
    // initPaths made and copied nothing in a data folder of another account's:
    // the user says first whether it is to be used at all.
    if (!MProgramPaths::dataOtherOwner.path.isEmpty()) {
        if (!MProgramInfoDlg::useDataOfOtherOwner(nullptr, MProgramPaths::dataOtherOwner)) {
            chooseDataFolder();
            return;
        }
        MProgramPaths::prepareDataFolder();
    }
    // A data folder whose database folder went away (renamed or moved by whoever
    // may write in it) would otherwise start an empty program without a word.
    if (MProgramPaths::dataFolderMissing) {
        const QMessageBox::StandardButton answer = MMessageBox::showPlain(
            QMessageBox::Question, nullptr, tr("Katalog bazy danych"),
            tr("Katalog danych %1 nie zawiera bazy danych. Utworzyć nową, pustą bazę?")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(pathData))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            m_ended = true;
            return;
        }
        MProgramPaths::prepareDataFolder();
    }

    pathDbFile = pathData + QStringLiteral("data/Invoice.db3");
    bool closed = false;
    const bool connected = createConnection(pathDbFile, &closed);
    if (closed) {
        m_ended = true;
        return;
    }

    m_splash = new MSplash(QPixmap(QStringLiteral(":/resource/intro.png")), Qt::WindowStaysOnTopHint);
    m_splash->setAttribute(Qt::WA_DeleteOnClose);
    m_splash->showMessage(connected ? tr("Trwa otwieranie bazy danych.\nMoże to potrwać kilka chwil...")
                                    : tr("Brak połączenia z bazą danych."),
                          Qt::AlignLeft, Qt::black);
    m_splash->show();

    openDb();
    if (m_refused) {
        m_splash->close();
        m_ended = true;
        return;
    }
    if (connected)
        MProgramPaths::noteDatabaseOpened();

    loadOptions();
    setDefaultOptions();
    MOptions::setFailureNote([this](const QString& text) { showOptionFailure(text); });
    // Backup copies that an earlier run did not finish.
    MDbBackup::removeStale(pathData + QStringLiteral("data/backup"));
    MDbBackup::removeStale(option(QStringLiteral("BACKUP_SELF_PATH")));

    m_splashMilliseconds = 0;
    m_splashTimer = new QTimer(this);
    connect(m_splashTimer, &QTimer::timeout, this, &MAppWnd::splashTimeout);
    m_splashTimer->start(1000);

    // The start's own writes are done: what is left to read runs beside the window.
    MDbStartReads::open();
    MDbStartReads::setWaitNote([this](bool waiting) { showStartReadsNote(waiting); });
    if (m_dailyCheckDue)
        startDailyCheck();
    restoreTabs();
    // The keys go to the list shown, not to the first button of the window.
    focusCurrentList(true);
    MDbStartReads::close();
    m_doYouKnowWidget->applyOptions();

    connect(m_tabMain, &QTabWidget::currentChanged, this, &MAppWnd::doCurrentChangedTabMain);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MAppWnd::doApplicationStateChanged);
}

MAppWnd::~MAppWnd()
{
    MOptions::setFailureNote({});
    MDbStartReads::cancel();
    closeInvoiceDlg();
    // The splash has no parent; it must not outlive a window that is gone.
    if (m_splash)
        m_splash->close();
}

void MAppWnd::chooseDataFolder()
{
    MProgramInfoDlg dialog(this);
    dialog.setModal(true);
    // The window is not shown yet: centred on the screen, not on its unused place.
    dialog.adjustSize();
    dialog.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog.size(),
                                           dialog.screen()->availableGeometry()));
    dialog.exec();
    m_ended = true;
}

bool MAppWnd::hasEnded() const
{
    return m_ended;
}

bool MAppWnd::restartRequested() const
{
    return m_restartRequested;
}

void MAppWnd::restartProgram()
{
    m_restartRequested = true;
    close();
}

void MAppWnd::applyStyle()
{
    QApplication::setStyle(new MFocusStyle);

    QPalette palette = QApplication::palette();
    const struct
    {
        QPalette::ColorRole role;
        QColor color;
    } colors[] = {
        {QPalette::Window, QColor(0xf4, 0xf4, 0xf0)},
        {QPalette::WindowText, Qt::black},
        {QPalette::Base, Qt::white},
        {QPalette::AlternateBase, QColor(0xec, 0xec, 0xe8)},
        {QPalette::ToolTipBase, QColor(0xff, 0xff, 0xf0)},
        {QPalette::ToolTipText, Qt::black},
        {QPalette::Text, Qt::black},
        {QPalette::Button, QColor(0xe4, 0xe4, 0xe0)},
        {QPalette::ButtonText, Qt::black},
        {QPalette::BrightText, Qt::red},
        {QPalette::Link, QColor(0x2a, 0x82, 0xda)},
        {QPalette::Highlight, QColor(0x33, 0x99, 0xff)},
        {QPalette::HighlightedText, Qt::white},
    };
    for (const auto& entry : colors)
        palette.setBrush(QPalette::Active, entry.role, QBrush(entry.color));
    QApplication::setPalette(palette);

    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
}

void MAppWnd::createCentralWidget()
{
    auto* central = new QWidget(this);

    m_tabMain = new MTabWidget(central);
    m_tabMain->setMovable(true);
    m_tabMain->setTabsClosable(true);
    m_tabMain->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);

    auto* closeButton = new QToolButton(m_tabMain);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setAutoRaise(true);
    m_tabMain->setCornerWidget(closeButton, Qt::TopRightCorner);
    connect(closeButton, &QToolButton::clicked, this, &MAppWnd::doCloseActiveTab);
    connect(m_tabMain, &QTabWidget::tabCloseRequested, this, &MAppWnd::doCloseRequestedTabMain);

    m_doYouKnowWidget = new MDoYouKnowWidget(central);

    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabMain, 0, 0);
    layout->addWidget(m_doYouKnowWidget, 1, 0);
    layout->setRowStretch(0, 100);
    layout->setColumnStretch(0, 100);
    setCentralWidget(central);

    m_startReadsNote = new QLabel(this);
    m_startReadsNote->setObjectName(QStringLiteral("startReadsNote"));
    m_startReadsNote->setAutoFillBackground(true);
    m_startReadsNote->setContentsMargins(8, 0, 8, 0);
    m_startReadsNote->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_startReadsNote->hide();
}

void MAppWnd::splashTimeout()
{
    if (!m_splash)
        return;
    m_splashMilliseconds += m_splashTimer->interval();
    if (m_splashMilliseconds < 2000)
        return;

    m_splashTimer->stop();
    setEnabledMenuActions();
    if (option(QStringLiteral("MAIN_WINDOW_GEOMETRY")).isEmpty()
        || option(QStringLiteral("MAIN_WINDOW_STATE")).isEmpty())
        showMaximized();
    else
        show();
    m_splash->finish(this);
}

void MAppWnd::closeEvent(QCloseEvent* event)
{
    // Closed while the splash is up: the start ends here, the window must not appear later.
    if (m_splashTimer && m_splashTimer->isActive()) {
        m_splashTimer->stop();
        if (m_splash)
            m_splash->close();
    }
    // One commit for both: each commit waits for the disk, and the user waits for the close.
    // Closed for a restart on another database, the program writes nothing more to this one.
    if (!m_restartRequested) {
        const MSqlCommit stored = MSqlTransaction::run([this] {
            QString failure;
            if (!MOptions::setOption(QStringLiteral("MAIN_WINDOW_GEOMETRY"), QString::fromLatin1(saveGeometry().toHex()),
                                     &failure)
                || !MOptions::setOption(QStringLiteral("MAIN_WINDOW_STATE"), QString::fromLatin1(saveState(0).toHex()),
                                        &failure))
                return failure;
            return QString();
        });
        // The window goes: the status bar would say it to nobody.
        MMessageBox::showCommit(this, tr("Błąd zapisu"), stored,
                                tr("Nie zapisano położenia i układu okna programu; przy następnym uruchomieniu "
                                   "okno będzie takie jak poprzednio.\n\n%1")
                                    .arg(stored.reason()));
    }
    closeInvoiceDlg();
    doCleanDisk();
    event->accept();
}

void MAppWnd::doMessageAvailable(const QString& /*message*/)
{
    // A second start only asks for attention: bring the running window forward.
    if (!isVisible())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

QWidget* MAppWnd::mainWidget()
{
    return this;
}

MTabWidget* MAppWnd::tabMain() const
{
    return m_tabMain;
}

MDoYouKnowWidget* MAppWnd::doYouKnowWidget() const
{
    return m_doYouKnowWidget;
}

void MAppWnd::applyOptions()
{
    m_doYouKnowWidget->applyOptions();
    setEnabledMenuActions();
}
