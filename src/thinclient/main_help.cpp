// Help topics: read from the help archives beside the executable, kept once
// loaded, and shown in the help tab.
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_hash.h"
#include "adt/adt_log.h"
#include "adt/adt_path.h"
#include "adt/adt_system.h"
#include "common/zip.h"
#include "thinclient/document/doc_presenter.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/help_topic_provider.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/docbrowser/document_tab.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"

adt::LongString MainWindow::helpFolderPath;

namespace {

const char* const helpTabCaption = "Справка";
const char* const contentsTopic = "table_of_contents";
const char* const searchIndexTopic = "search_index";

bool isShowable(const adt::MemoryBuffer& content, const adt::LongString& topic)
{
    if (content.IsEmpty())
        return false;
    return std::strcmp(topic.c_str(), searchIndexTopic) == 0 || doc::isDocument(content);
}

adt::LongString archivePath(const adt::LongString& folder)
{
    adt::FilePath path;
    if (MainWindow::helpFolderPath.Length() != 0) {
        path.Assign(MainWindow::helpFolderPath.c_str());
    } else {
        char exe[4096];
        adt::GetExeFileName(exe, sizeof exe);
        path.Assign(exe);
        path.ExtractPath();
        path.AppendName("help");
    }
    adt::LongString name(folder);
    name.Add(".vhelp");
    path.AppendName(name);
    return adt::LongString(path.c_str());
}

} // namespace

unsigned MainWindow::HelpInfo_HashTraits::HashCode(const KeyType& key)
{
    return adt::StringHashCode(key.c_str());
}

bool MainWindow::HelpInfo_HashTraits::EqualKeys(const KeyType& a, const KeyType& b)
{
    return a.Length() == b.Length() && std::strcmp(a.c_str(), b.c_str()) == 0;
}

void MainWindow::showHelp(adt::LongString folder, adt::LongString topic)
{
    if (folder.Length() != 0)
        _helpFolder = folder;
    else if (_helpFolder.Length() == 0)
        return;
    _awaitingTopics.clear();
    if (topic.Length() != 0) {
        _awaitingTopics.push_back(topic);
    } else {
        _awaitingTopics.push_back(adt::LongString(contentsTopic));
        _awaitingTopics.push_back(adt::LongString(searchIndexTopic));
    }
    loadAwaitingTopics();
}

void MainWindow::loadAwaitingTopics()
{
    adt::LongString errorText;
    while (!_awaitingTopics.empty()) {
        _helpTopic = _awaitingTopics.front();
        _awaitingTopics.pop_front();
        adt::LongString key(_helpFolder);
        key.Add("_");
        key.Add(_helpTopic.c_str());
        if (adt::SharedPtr<HelpItem>* cached = _helpItems.FindKey(key)) {
            if (isShowable((*cached)->content, _helpTopic))
                createHelpDocumentTabContent((*cached)->content, _helpTopic);
            continue;
        }
        adt::SharedPtr<HelpItem> item(new HelpItem);
        item->key = key;
        try {
            zip::ZipReader archive(archivePath(_helpFolder));
            adt::LongString entry(_helpTopic);
            entry.Add(".vurodoc");
            archive.getContentEntryByName(entry, item->content);
        } catch (const adt::Exception& e) {
            if (errorText.Length() == 0)
                errorText = adt::LongString(e.what());
            continue;
        }
        if (!isShowable(item->content, _helpTopic))
            continue;
        _helpItems.Insert(item);
        createHelpDocumentTabContent(item->content, _helpTopic);
    }
    if (errorText.Length() != 0) {
        adt::WriteLog(adt::LogWarning, errorText.c_str());
        gui::warning_dialog("Ошибка открытия файла справки.", errorText.c_str());
    }
}

void MainWindow::createHelpDocumentTabContent(adt::MemoryBuffer& content, adt::LongString topic)
{
    if (!_helpTopicProvider)
        _helpTopicProvider.reset(new gui::HelpTopicProvider);
    gui::HelpTopicProvider* provider = dynamic_cast<gui::HelpTopicProvider*>(_lastActiveTab);
    if (!provider)
        provider = _helpTopicProvider.get();
    gui::DocumentBrowserTab* tab = findHelpTab();
    if (tab) {
        tab->initNewHelpDocument(content, topic, provider);
    } else {
        tab = new gui::DocumentBrowserTab(&_tabCache, helpTabCaption, helpTabCaption);
        tab->initNewHelpDocument(content, topic, provider);
        addHelpTab(tab);
    }
    activate(tab);
    gui::damage_viewport();
}

gui::DocumentBrowserTab* MainWindow::findHelpTab()
{
    return dynamic_cast<gui::DocumentBrowserTab*>(_tabCache.get(helpTabCaption));
}

void MainWindow::addHelpTab(gui::DocumentBrowserTab* tab)
{
    _tabs->add_tab(tab, helpTabCaption, callbackCloseTab, 31);
}
