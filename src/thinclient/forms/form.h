// A form: the widget that shows a form description with its controls, its
// script, its data sources and its processes. For now it holds what the
// main window's form tabs use: its caption and icon, its launch state, the
// answers its close question gives, and its final commit or rollback. Those
// answers are set by whoever drives the form (its script, a test).
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/configuration_host.h"
#include "thinclient/gui/widgets/gui_group.h"

namespace dm {
class Datasource;
class TransactionProcess;
} // namespace dm

namespace forms {

class Form : public gui::Group {
public:
    // Top state bits.
    static constexpr uint32_t StateFailed = 0x40000000;
    static constexpr uint32_t StateClosed = 0x80000000;

    // The answers of FormTab::closeQuery.
    enum CloseAnswer : int32_t {
        CloseUndecided = 0,
        CloseRefused = 2,
        CloseKeepChanges = 6,
        CloseDiscardChanges = 7,
        CloseRefusedByScript = 8,
    };

    explicit Form(double holderNodeId);
    ~Form() override;

    int32_t instanceId() const { return _instanceId; }
    // The node that holds the form: the holder it was opened for, else the
    // form's own node (the activation protocol finds forms of a node by it).
    double getHolderNodeId() const { return _holderNodeId != 0 ? _holderNodeId : _nodeId; }
    double nodeId() const { return _nodeId; }
    void setNodeId(double id) { _nodeId = id; }
    const adt::LongString& caption() const { return _caption; }
    void setCaption(const char* text);
    int32_t imageId() const { return _imageId; }
    void setImageId(int32_t id) { _imageId = id; }

    bool launchStarted() const { return _launchStarted; }
    bool launchReady() const { return _launchReady; }
    uint32_t topState() const { return _topState; }
    // The description was read: the launch starts; readyAtLaunch decides
    // whether the form is ready at once or only when markReady is called.
    void startLaunch();
    void markReady() { _launchReady = true; }
    void markFailed() { _topState |= StateFailed; }

    // 1 while processes of the form work.
    int32_t checkWorkingProcesses(bool all) const;
    void initAndRunActivateParams(const char* function, const adt::MemoryBuffer& params);
    void initAndRunActivateParams(const char* function, const adt::LongString& params);
    void queryConfigurationStored() { ++configurationStores; }
    // 1: the process cannot start yet (ask again); 0: started, or nothing to
    // finish (process stays null).
    int32_t tryBeginTransactionProcess(int32_t kind, std::shared_ptr<dm::TransactionProcess>& process);
    bool isEventExecutorBusy() const { return eventExecutorBusy; }
    bool isUIEventExecutorBusy() const { return uiEventExecutorBusy; }
    // This form or one nested in it; null when none has the id.
    Form* findFormByInstanceId(int32_t id);
    // The datasource the user works in; null when none.
    dm::Datasource* activeDatasource() const { return _activeDatasource; }
    void setActiveDatasource(dm::Datasource* datasource) { _activeDatasource = datasource; }
    // The settings the form keeps for its parts, written to the server with
    // the form's other configurations when it closes.
    core::ConfigurationHolder& configurations() { return _configurations; }
    // Lets conf write itself and keeps the bytes under its id; nothing
    // written removes the item.
    void saveCustomConfig(const core::CustomConfiguration* conf);
    // The control of the form that takes files dropped at (x, y); none so far.
    Fl_Widget* findControlForDrop(int32_t x, int32_t y) { return nullptr; }

    // The next answer of the close question: undecided for the first
    // undecidedCloseQueries asks, then closeAnswer.
    int32_t nextCloseAnswer();

    // How the form behaves; set by its driver.
    bool readyAtLaunch = true;
    int32_t closeAnswer = CloseKeepChanges;
    int32_t undecidedCloseQueries = 0;
    bool hasTransaction = true;
    int32_t transactionBeginRefusals = 0;
    int32_t transactionRunningPolls = 0;
    adt::LongString transactionError;
    bool eventExecutorBusy = false;
    bool uiEventExecutorBusy = false;
    bool workingProcesses = false;

    // What happened to the form.
    int32_t closeQueries = 0;
    int32_t configurationStores = 0;
    int32_t activations = 0;
    adt::LongString lastActivateFunction;
    adt::MemoryBuffer lastActivateParams;

private:
    int32_t _instanceId;
    double _holderNodeId;
    double _nodeId = 0;
    adt::LongString _caption;
    int32_t _imageId = -1;
    bool _launchStarted = false;
    bool _launchReady = false;
    uint32_t _topState = 0;
    dm::Datasource* _activeDatasource = nullptr;
    core::ConfigurationHolder _configurations;
};

// Drops the instance numbering (test reset).
void resetFormInstanceIds();

} // namespace forms
