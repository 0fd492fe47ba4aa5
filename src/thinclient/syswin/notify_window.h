// The user's notification centre: notifications pushed by the server inside
// its instant messages, merged into topics with a history of changed
// versions, kept read, unread or postponed, and stored in the user's
// configuration of type 11 from one run to the next.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/configurations.h"

namespace adt {
class TaggedReader;
class MemoryTaggedWriter;
} // namespace adt

class ImMessage;

namespace notify {

enum NotifyState : int32_t { nsUnknown = 0, nsNew = 1, nsRead = 2, nsReserved = 3, nsPostponed = 4 };

class Topic;

class Notify : public adt::RcObject {
public:
    bool hasHistory() const { return _history.count() > 0; }
    // A copy of every field but the history.
    adt::SharedPtr<Notify> getNotifyWithoutHistory() const;

    adt::LongString _id;
    adt::SharedPtr<Topic> _topic;
    double _imageId = 3490;
    double _extra = 0;
    adt::DateTime _received = 0;
    NotifyState _state = nsNew;
    adt::DateTime _postponedTo = 0;
    adt::LongString _text;
    adt::LongString _activationName;
    double _nodeId = 0;
    adt::MemoryBuffer _params;
    adt::Array<adt::SharedPtr<Notify>> _history;
};

class Topic : public adt::RcObject {
public:
    bool hasAnyPostponedNotify() const;
    bool hasNotAnyPostponedNotify() const;
    // Equal identifiers and the same stored-or-not kind.
    bool sameTopic(const Topic& other) const { return _id == other._id && _notStored == other._notStored; }

    double _id = 0;
    adt::LongString _caption;
    double _imageId = 3492;
    double _buttonImageId = 3497;
    double _extra = 0;
    adt::DateTime _received = 0;
    adt::Array<adt::SharedPtr<Notify>> _notifications;
    adt::LongString _activationName;
    double _nodeId = 0;
    adt::MemoryBuffer _params;
    bool _notStored = false;
};

using TopicList = adt::Array<adt::SharedPtr<Topic>>;
using NotifyList = adt::Array<adt::SharedPtr<Notify>>;

extern const adt::LongString NOTIFY_LIST_TOPIC_NAME;
extern const adt::LongString POSTPONED_TOPIC_NAME;

class NotifyView : public core::Configuration {
public:
    enum ViewState : int32_t { vsIdle = 0, vsBlink = 1, vsActive = 2 };

    static NotifyView& instance();
    // For tests: the view goes, the next instance() makes a new one.
    static void resetForTests();

    void initConfig();
    void check();
    void checkNotifies();
    void checkPostponedNotifies();
    void checkNotificationMessage(const ImMessage* message);
    void showNotifyIcon(adt::MemoryBuffer& block);

    void getTopicsList(adt::MemoryBuffer& block, TopicList& out, bool ownList);
    void getNotificationsList(adt::TaggedReader& reader, NotifyList& out, adt::SharedPtr<Topic> topic, bool ownList,
                              bool isHistory);
    void findAndCompareNotify(TopicList incoming);
    static void clearEmptyTopics(TopicList& topics);

    void loadNotifyList();
    void loadPostponedNotifyList();
    void storeNotifyList();
    void storePostponedNotifyList();
    // The two stored streams.
    void writeNotifyList(adt::MemoryBuffer& out) const;
    void writePostponedNotifyList(adt::MemoryBuffer& out) const;

    void deleteTopic(adt::SharedPtr<Topic> topic);
    void deleteNotification(adt::SharedPtr<Notify> notification);
    void showPostponedNotify();
    void getCommonInfo(int& topics, int& total, int& unread);
    bool existNonReadedNotifications(int& imageId) const;
    adt::LongString getHintText() const;

    bool isBlink() const { return _viewState == vsBlink; }
    bool isActive() const { return _viewState == vsActive; }
    void setActive() { _viewState = vsActive; }

    bool configLoaded() const { return static_cast<bool>(cache); }
    const TopicList& topics() const { return _topics; }
    int viewState() const { return _viewState; }
    int unreadCount() const { return _unreadCount; }
    int buttonImageId() const { return _buttonImageId; }
    bool listLoaded() const { return _listLoaded; }
    bool postponedLoaded() const { return _postponedLoaded; }

private:
    NotifyView();
    ~NotifyView() override;

    bool _postponedLoaded = false;
    bool _listLoaded = false;
    int32_t _buttonImageId = 0;
    int32_t _unreadCount = 0;
    TopicList _topics;
    int32_t _viewState = vsIdle;
};

} // namespace notify
