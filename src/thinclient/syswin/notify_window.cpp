#include "thinclient/syswin/notify_window.h"

#include <cstring>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/net/connection_io_thread.h"
#include "thinclient/net/server_connection.h"

namespace notify {

const adt::LongString NOTIFY_LIST_TOPIC_NAME("NotifyListTopic");
const adt::LongString POSTPONED_TOPIC_NAME("PostponedNotifyTopic");

namespace {

NotifyView* theView = nullptr;

constexpr double NotifyListNode = 1.0;
constexpr double PostponedListNode = 0.0;
constexpr size_t MaxHistory = 20;

// A notification and its topic hold each other: a notification that leaves
// its topic, or a topic that leaves the centre, lets go of the pair.
void detachNotify(Notify& n)
{
    n._topic = nullptr;
    for (auto& h : n._history)
        h->_topic = nullptr;
}

void detachTopic(Topic& t)
{
    for (auto& n : t._notifications)
        detachNotify(*n);
}

void detachAll(TopicList& topics)
{
    for (auto& t : topics)
        detachTopic(*t);
}

bool sameBytes(const adt::MemoryBuffer& a, const adt::MemoryBuffer& b)
{
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

bool sameText(const adt::LongString& a, const adt::LongString& b)
{
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), size_t(a.Length())) == 0;
}

double readDouble(adt::TaggedReader& r)
{
    return r.GetDouble();
}

void putDouble(adt::TaggedWriter& w, adt::Tag tag, double v)
{
    w.PutRaw(tag, &v, sizeof v);
}

void toBuffer(adt::MemoryTaggedWriter& w, adt::MemoryBuffer& out)
{
    w.AssignTo(out);
}

} // namespace

adt::SharedPtr<Notify> Notify::getNotifyWithoutHistory() const
{
    auto n = adt::makeShared<Notify>();
    n->_id = _id;
    n->_topic = _topic;
    n->_imageId = _imageId;
    n->_extra = _extra;
    n->_received = _received;
    n->_state = _state;
    n->_postponedTo = _postponedTo;
    n->_text = _text;
    n->_activationName = _activationName;
    n->_nodeId = _nodeId;
    n->_params.Assign(_params.Data(), _params.Size());
    return n;
}

bool Topic::hasAnyPostponedNotify() const
{
    for (const auto& n : _notifications)
        if (n->_state == nsPostponed)
            return true;
    return false;
}

bool Topic::hasNotAnyPostponedNotify() const
{
    for (const auto& n : _notifications)
        if (n->_state != nsPostponed)
            return true;
    return false;
}

// --- The view ---------------------------------------------------------------

NotifyView::NotifyView() : core::Configuration(serverConnection) {}

NotifyView::~NotifyView()
{
    detachAll(_topics);
}

NotifyView& NotifyView::instance()
{
    if (!theView)
        theView = new NotifyView();
    return *theView;
}

void NotifyView::resetForTests()
{
    delete theView;
    theView = nullptr;
}

void NotifyView::initConfig()
{
    load(core::ConfigurationType(11), nullptr, 0);
}

void NotifyView::checkNotifies()
{
    if (!_listLoaded && configLoaded()) {
        loadNotifyList();
        _listLoaded = true;
    }
}

void NotifyView::checkPostponedNotifies()
{
    if (!_postponedLoaded && configLoaded()) {
        loadPostponedNotifyList();
        _postponedLoaded = true;
    }
}

void NotifyView::check()
{
    if (!_listLoaded) {
        if (!configLoaded()) {
            showPostponedNotify();
            return;
        }
        loadNotifyList();
        _listLoaded = true;
    }
    checkPostponedNotifies();
    showPostponedNotify();
}

void NotifyView::checkNotificationMessage(const ImMessage* message)
{
    if (!message || message->data.Size() == 0)
        return;
    adt::TaggedBufferReader reader(message->data);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 13)
            continue;
        adt::MemoryBuffer block;
        reader.Get(block);
        showNotifyIcon(block);
        storeNotifyList();
    }
}

void NotifyView::showNotifyIcon(adt::MemoryBuffer& block)
{
    TopicList incoming;
    getTopicsList(block, incoming, false);
    clearEmptyTopics(incoming);
    if (_topics.count() == 0)
        _topics = incoming;
    else
        findAndCompareNotify(incoming);
    // The window of the centre is not built yet: nothing is open to refresh.
    _viewState = vsBlink;
}

void NotifyView::getTopicsList(adt::MemoryBuffer& block, TopicList& out, bool ownList)
{
    TopicList read;
    adt::TaggedBufferReader reader(block);
    adt::SharedPtr<Topic> topic;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            topic = adt::makeShared<Topic>();
            topic->_received = adt::CurrentDateTime();
            topic->_id = readDouble(reader);
            read.pushBack(topic);
            continue;
        }
        // Fields before the first topic have nothing to fill.
        if (!topic)
            continue;
        switch (tag) {
        case 2:
            reader.GetUtf8(topic->_caption);
            break;
        case 3:
            reader.Get(topic->_params);
            break;
        case 4:
            topic->_nodeId = readDouble(reader);
            break;
        case 5: {
            adt::MemoryBuffer nested;
            reader.Get(nested);
            adt::TaggedBufferReader items(nested);
            getNotificationsList(items, topic->_notifications, topic, ownList, false);
            break;
        }
        case 6:
            reader.GetUtf8(topic->_activationName);
            break;
        case 7: {
            const double v = readDouble(reader);
            topic->_imageId = v == 0 ? 3492 : v;
            break;
        }
        case 8: {
            const double v = readDouble(reader);
            topic->_buttonImageId = v == 0 ? 3497 : v;
            break;
        }
        case 9:
            topic->_extra = readDouble(reader);
            break;
        case 10:
            topic->_notStored = true;
            break;
        case 11:
            if (ownList)
                topic->_received = readDouble(reader);
            break;
        default:
            break;
        }
    }
    // Whatever the target held goes; the topics read replace it whole.
    if (&out == &_topics)
        detachAll(_topics);
    out = read;
}

void NotifyView::getNotificationsList(adt::TaggedReader& reader, NotifyList& out, adt::SharedPtr<Topic> topic,
                                      bool ownList, bool isHistory)
{
    adt::SharedPtr<Notify> n;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            n = adt::makeShared<Notify>();
            n->_topic = topic;
            n->_received = adt::CurrentDateTime();
            n->_nodeId = topic->_nodeId;
            n->_activationName = topic->_activationName;
            n->_params.Assign(topic->_params.Data(), topic->_params.Size());
            out.pushBack(n);
            continue;
        }
        if (!n)
            continue;
        switch (tag) {
        case 2:
            reader.GetUtf8(n->_id);
            break;
        case 3:
            reader.GetUtf8(n->_text);
            break;
        case 4:
            reader.Get(n->_params);
            break;
        case 5: {
            const double v = readDouble(reader);
            n->_imageId = v == 0 ? 3490 : v;
            break;
        }
        case 6:
            n->_extra = readDouble(reader);
            break;
        case 7:
            n->_nodeId = readDouble(reader);
            break;
        case 8:
            reader.GetUtf8(n->_activationName);
            break;
        case 10:
            n->_postponedTo = readDouble(reader);
            n->_state = nsPostponed;
            break;
        case 11:
            if (ownList)
                n->_received = readDouble(reader);
            break;
        case 12:
            if (ownList) {
                const int32_t s = reader.GetInt32();
                n->_state = s >= 0 && s <= 4 ? NotifyState(s) : nsUnknown;
            }
            break;
        case 13:
            if (ownList && !isHistory) {
                adt::MemoryBuffer nested;
                reader.Get(nested);
                adt::TaggedBufferReader items(nested);
                getNotificationsList(items, n->_history, topic, ownList, true);
            }
            break;
        default:
            break;
        }
    }
}

void NotifyView::findAndCompareNotify(TopicList incoming)
{
    if (incoming.count() == 0) {
        detachAll(_topics);
        _topics.clear();
        return;
    }
    for (auto& t : incoming) {
        Topic* existing = nullptr;
        for (auto& e : _topics) {
            if (e->sameTopic(*t)) {
                existing = e.get();
                break;
            }
        }
        if (!existing) {
            _topics.pushBack(t);
            continue;
        }
        Topic& e = *existing;
        e._caption = t->_caption;
        e._params.Assign(t->_params.Data(), t->_params.Size());
        e._received = t->_received;
        e._imageId = t->_imageId;
        e._buttonImageId = t->_buttonImageId;
        e._extra = t->_extra;
        e._activationName = t->_activationName;
        e._nodeId = t->_nodeId;
        if (t->_notifications.count() == 0) {
            detachTopic(e);
            e._notifications.clear();
            continue;
        }
        for (auto& n : t->_notifications) {
            Notify* match = nullptr;
            for (auto& m : e._notifications) {
                if (sameText(m->_id, n->_id)) {
                    match = m.get();
                    break;
                }
            }
            if (!match) {
                // The topic read from the block goes with the merge; its twin
                // in the centre becomes the notification's topic.
                n->_topic = adt::SharedPtr<Topic>(existing);
                e._notifications.pushBack(n);
                continue;
            }
            Notify& m = *match;
            const bool changed = !sameText(m._text, n->_text) || !sameBytes(m._params, n->_params) ||
                                 m._imageId != n->_imageId || m._extra != n->_extra ||
                                 !sameText(m._activationName, n->_activationName);
            detachNotify(*n);
            if (!changed)
                continue;
            m._history.pushBack(m.getNotifyWithoutHistory());
            if (m._history.count() > MaxHistory) {
                m._history[0]->_topic = nullptr;
                m._history.deleteAt(0);
            }
            m._state = nsNew;
            m._received = adt::CurrentDateTime();
            m._text = n->_text;
            m._params.Assign(n->_params.Data(), n->_params.Size());
            m._imageId = n->_imageId;
            m._extra = n->_extra;
            m._activationName = n->_activationName;
        }
    }
}

void NotifyView::clearEmptyTopics(TopicList& topics)
{
    for (size_t i = 0; i < topics.count();) {
        if (topics[i]->_notifications.count() == 0)
            topics.deleteAt(i);
        else
            ++i;
    }
}

void NotifyView::loadNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer stored;
    getTopic(NotifyListNode, NOTIFY_LIST_TOPIC_NAME, stored);
    if (stored.Size() == 0)
        return;
    getTopicsList(stored, _topics, true);
    clearEmptyTopics(_topics);
    if (_topics.count() > 0) {
        _viewState = vsActive;
        int topics = 0, total = 0, unread = 0;
        getCommonInfo(topics, total, unread);
    }
}

void NotifyView::loadPostponedNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer stored;
    getTopic(PostponedListNode, POSTPONED_TOPIC_NAME, stored);
    if (stored.Size() == 0)
        return;
    TopicList postponed;
    getTopicsList(stored, postponed, false);
    findAndCompareNotify(postponed);
}

namespace {

void writeTopicHead(adt::MemoryTaggedWriter& w, const Topic& t)
{
    putDouble(w, 1, t._id);
    w.PutAnsiUtf8(2, t._caption);
    w.Put(3, t._params);
    putDouble(w, 4, t._nodeId);
    w.PutAnsiUtf8(6, t._activationName);
    putDouble(w, 7, t._imageId);
    putDouble(w, 8, t._buttonImageId);
    putDouble(w, 9, t._extra);
}

void writeNotifyHead(adt::MemoryTaggedWriter& w, const Notify& n)
{
    w.PutFlag(1);
    w.PutAnsiUtf8(2, n._id);
    w.PutAnsiUtf8(3, n._text);
    w.Put(4, n._params);
    putDouble(w, 7, n._nodeId);
    w.PutAnsiUtf8(8, n._activationName);
    putDouble(w, 5, n._imageId);
    putDouble(w, 10, n._postponedTo);
    putDouble(w, 6, n._extra);
}

} // namespace

void NotifyView::writeNotifyList(adt::MemoryBuffer& out) const
{
    adt::MemoryTaggedWriter w;
    for (const auto& t : _topics) {
        if (t->_notStored)
            continue;
        writeTopicHead(w, *t);
        putDouble(w, 11, t->_received);
        for (const auto& n : t->_notifications) {
            adt::MemoryTaggedWriter item;
            writeNotifyHead(item, *n);
            putDouble(item, 11, n->_received);
            item.PutInt32(12, n->_state);
            for (const auto& h : n->_history) {
                adt::MemoryTaggedWriter old;
                old.PutFlag(1);
                old.PutAnsiUtf8(2, h->_id);
                old.PutAnsiUtf8(3, h->_text);
                putDouble(old, 5, h->_imageId);
                putDouble(old, 11, h->_received);
                old.PutInt32(12, h->_state);
                item.Put(13, old);
            }
            w.Put(5, item);
        }
    }
    toBuffer(w, out);
}

void NotifyView::writePostponedNotifyList(adt::MemoryBuffer& out) const
{
    adt::MemoryTaggedWriter w;
    for (const auto& t : _topics) {
        if (!t->hasAnyPostponedNotify())
            continue;
        writeTopicHead(w, *t);
        if (t->_notStored)
            w.PutFlag(10);
        for (const auto& n : t->_notifications) {
            if (n->_state != nsPostponed)
                continue;
            adt::MemoryTaggedWriter item;
            writeNotifyHead(item, *n);
            w.Put(5, item);
        }
    }
    toBuffer(w, out);
}

void NotifyView::storeNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer out;
    writeNotifyList(out);
    setTopic(NotifyListNode, NOTIFY_LIST_TOPIC_NAME, out);
    store();
}

void NotifyView::storePostponedNotifyList()
{
    if (!configLoaded())
        return;
    adt::MemoryBuffer out;
    writePostponedNotifyList(out);
    setTopic(PostponedListNode, POSTPONED_TOPIC_NAME, out);
    store();
}

void NotifyView::deleteTopic(adt::SharedPtr<Topic> topic)
{
    for (size_t i = 0; i < _topics.count(); ++i) {
        if (_topics[i]->sameTopic(*topic)) {
            detachTopic(*_topics[i]);
            _topics.deleteAt(i);
            return;
        }
    }
}

void NotifyView::deleteNotification(adt::SharedPtr<Notify> n)
{
    if (!n->_topic)
        return;
    const double topicId = n->_topic->_id;
    for (size_t i = 0; i < _topics.count(); ++i) {
        Topic& t = *_topics[i];
        if (t._id != topicId)
            continue;
        for (size_t k = 0; k < t._notifications.count(); ++k) {
            if (!sameText(t._notifications[k]->_id, n->_id))
                continue;
            const NotifyState was = n->_state;
            detachNotify(*t._notifications[k]);
            t._notifications.deleteAt(k);
            if (t._notifications.count() == 0)
                _topics.deleteAt(i);
            if (was == nsPostponed)
                storePostponedNotifyList();
            return;
        }
    }
}

void NotifyView::showPostponedNotify()
{
    if (_topics.count() == 0)
        return;
    const adt::DateTime now = adt::CurrentDateTime();
    bool changed = false;
    for (auto& t : _topics) {
        for (auto& n : t->_notifications) {
            if (n->_state == nsPostponed && n->_postponedTo < now) {
                n->_state = nsNew;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    _viewState = vsBlink;
    storePostponedNotifyList();
    storeNotifyList();
}

void NotifyView::getCommonInfo(int& topics, int& total, int& unread)
{
    topics = int(_topics.count());
    total = 0;
    unread = 0;
    int firstWithAny = 0, firstUnread = 0;
    bool haveAny = false, haveUnread = false;
    for (const auto& t : _topics) {
        if (!haveAny && t->_notifications.count() > 0) {
            firstWithAny = int(t->_buttonImageId);
            haveAny = true;
        }
        for (const auto& n : t->_notifications) {
            ++total;
            if (n->_state != nsRead) {
                ++unread;
                if (!haveUnread) {
                    firstUnread = int(t->_buttonImageId);
                    haveUnread = true;
                }
            }
        }
    }
    if (firstUnread != 0)
        _buttonImageId = firstUnread;
    else if (_buttonImageId == 0)
        _buttonImageId = firstWithAny;
    _unreadCount = unread;
}

bool NotifyView::existNonReadedNotifications(int& imageId) const
{
    imageId = _buttonImageId;
    return _unreadCount > 0;
}

adt::LongString NotifyView::getHintText() const
{
    int total = 0, unread = 0;
    const adt::LongString* firstUnread = nullptr;
    for (const auto& t : _topics) {
        for (const auto& n : t->_notifications) {
            ++total;
            if (n->_state != nsRead) {
                ++unread;
                if (!firstUnread)
                    firstUnread = &n->_text;
            }
        }
    }
    std::string text;
    if (unread == 1)
        text = std::string("Новое сообщение: ") + firstUnread->c_str();
    else
        text = "Новых сообщений: " + std::to_string(unread);
    text += "\nВсего: " + std::to_string(total);
    return adt::LongString(text.c_str(), int(text.size()));
}

} // namespace notify
