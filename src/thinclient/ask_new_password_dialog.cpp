#include "thinclient/ask_new_password_dialog.h"

#include <cstring>
#include <string>

#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_writer.h"
#include "common/security.h"
#include "common/session_data.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/password_validator.h"
#include "thinclient/server_props.h"

namespace {

constexpr unsigned SET_PASSWORD = 106;
// Servers up to 5.2.2042 keep MD5 hashes with 8-byte salts, newer ones
// SHA-256 with 16-byte salts.
constexpr uint32_t LAST_MD5_SERVER = 0x050207FA;
constexpr uint32_t TAG_USER = 33;
constexpr uint32_t TAG_MD5_H1 = 30;
constexpr uint32_t TAG_MD5_SALT = 31;
constexpr uint32_t TAG_SHA256_H1 = 115;
constexpr uint32_t TAG_SHA256_SALT = 116;

void randomSalt(void* out, size_t length)
{
    if (length == security::SHA256_SALT_LEN)
        security::Sha256GenerateSalt(out);
    else
        security::GenerateSalt(out);
}

AskNewPasswordDialog::SaltSource saltSource = randomSalt;

void placeAt(Fl_Widget& w, int column, int row)
{
    auto* a = dynamic_cast<gui::Alignable*>(&w);
    if (!a)
        return;
    gui::Ranking* r = a->rank();
    r->column = column;
    r->row = row;
}

// The request keeps the hash and the salt out of what the request inspector
// records: there the body shows the user and bytes of '*' of the same widths.
class SetPasswordTask : public core::CustomRequestTaskWithArgs {
public:
    SetPasswordTask(core::RequestCallback* callback, double userId, const adt::MemoryBuffer& body,
                    const adt::LongString& user, bool sha256)
        : core::CustomRequestTaskWithArgs(callback, userId, SET_PASSWORD, body)
    {
        adt::MemoryTaggedWriter masked;
        masked.PutUtf8(TAG_USER, user);
        const std::string hash(sha256 ? security::SHA256_HASH_LEN : security::MD5_HASH_LEN, '*');
        const std::string salt(sha256 ? security::SHA256_SALT_LEN : security::MD5_SALT_LEN, '*');
        masked.PutRaw(sha256 ? TAG_SHA256_H1 : TAG_MD5_H1, hash.data(), hash.size());
        masked.PutRaw(sha256 ? TAG_SHA256_SALT : TAG_MD5_SALT, salt.data(), salt.size());
        masked.AssignTo(traceParams);
    }
};

} // namespace

void AskNewPasswordDialog::setSaltSource(SaltSource source)
{
    saltSource = source ? source : randomSalt;
}

AskNewPasswordDialog::AskNewPasswordDialog(bool administrator)
    : gui::Window(adt::LongString("Задание нового пароля"), 0x3C), okButton("ОК", 0), exitButton("Выход", 0),
      _content(nullptr, gui::ws320x240), _newLabel("Введите новый пароль", gui::ws120x20),
      _confirmLabel("Подтверждение пароля", gui::ws120x20), _administrator(administrator)
{
    newPassword.type(gui::Input::Secret);
    confirmation.type(gui::Input::Secret);
    newPassword.adjustHeight();
    confirmation.adjustHeight();

    auto* grid = new gui::GridLayout();
    grid->newLayout(4, 4, 0, 0);
    grid->_marginLeft = grid->_marginTop = grid->_marginRight = grid->_marginBottom = 10;
    grid->_horzGap = grid->_vertGap = 5;
    grid->rowGap(2, 15);
    grid->columnRanging(1, gui::lrStretch);
    _content.setLayout(grid);

    _newLabel.labelFlags |= gui::Label::autoSize;
    _confirmLabel.labelFlags |= gui::Label::autoSize;
    placeAt(_newLabel, 0, 1);
    placeAt(newPassword, 1, 1);
    placeAt(_confirmLabel, 0, 2);
    placeAt(confirmation, 1, 2);
    placeAt(okButton, 2, 3);
    placeAt(exitButton, 3, 3);
    newPassword.ranking()->horzRanging = gui::lrStretch;
    confirmation.ranking()->horzRanging = gui::lrStretch;
    _content << _newLabel;
    _content << newPassword;
    _content << _confirmLabel;
    _content << confirmation;
    _content << okButton;
    _content << exitButton;
    _content.widgetAlign(gui::waClient);
    add(_content);

    okButton.callback(&AskNewPasswordDialog::okClicked, this);
    okButton.shortcut(0xff0d);
    exitButton.callback(&AskNewPasswordDialog::exitClicked, this);
}

AskNewPasswordDialog::~AskNewPasswordDialog()
{
    Fl::remove_timeout(&AskNewPasswordDialog::retryChangePassword, this);
    core::RequestCallback::cleanup();
    // The content group holds members of this object: it must not delete them.
    _content.removeAll();
    releaseMemberChildren();
}

void AskNewPasswordDialog::calc_size(int& w, int& h)
{
    _content.relayout();
    _content.layout();
    w = _content.w() + client_dw();
    h = _content.h() + client_dh();
    init_sizes();
}

void AskNewPasswordDialog::okClicked(Fl_Widget*, void* self)
{
    static_cast<AskNewPasswordDialog*>(self)->changePassword();
}

void AskNewPasswordDialog::exitClicked(Fl_Widget*, void* self)
{
    static_cast<AskNewPasswordDialog*>(self)->modalResult(2);
}

void AskNewPasswordDialog::retryChangePassword(void* self)
{
    static_cast<AskNewPasswordDialog*>(self)->changePassword();
}

void AskNewPasswordDialog::makeSalt(unsigned char* salt, size_t length)
{
    const char* text = _serverProps->saltText.c_str();
    const size_t textLength = size_t(_serverProps->saltText.Length());
    if (textLength == 0) {
        saltSource(salt, length);
        return;
    }
    std::memset(salt, ' ', length);
    std::memcpy(salt, text, textLength < length ? textLength : length);
}

void AskNewPasswordDialog::changePassword()
{
    const char* first = newPassword.value() ? newPassword.value() : "";
    const char* second = confirmation.value() ? confirmation.value() : "";
    if (std::strcmp(first, second) != 0) {
        core::globalAsyncErrors.add(adt::LongString("Вы неправильно подтвердили пароль"));
        return;
    }
    if (!_serverProps)
        _serverProps = std::make_unique<gui::ServerProps>();
    if (_serverProps->ready() == 1) {
        Fl::add_timeout(0, &AskNewPasswordDialog::retryChangePassword, this);
        return;
    }
    if (!serverConnection)
        return;
    const adt::LongString password(first);
    if ((_serverProps->flags & gui::ServerProps::MustDiffer) && serverConnection->checkNewPassword(password)) {
        core::globalAsyncErrors.add(adt::LongString("Новый пароль должен отличаться от старого"));
        return;
    }
    const adt::LongString& user = serverConnection->_loginUserName;
    adt::LongString userAnsi;
    adt::Utf8LongStringToAnsiLongString(user, userAnsi);
    gui::PasswordValidator(*_serverProps).validate(user, _administrator, false, password);

    adt::LongString passwordAnsi;
    adt::Utf8LongStringToAnsiLongString(password, passwordAnsi);
    const bool sha256 = agentServerVersionNumber > LAST_MD5_SERVER;
    adt::MemoryTaggedWriter writer;
    writer.PutUtf8(TAG_USER, user);
    if (sha256) {
        unsigned char salt[security::SHA256_SALT_LEN];
        unsigned char h1[security::SHA256_HASH_LEN];
        makeSalt(salt, sizeof salt);
        security::Sha256CalculateH1(h1, userAnsi.c_str(), passwordAnsi.c_str(), salt);
        writer.PutRaw(TAG_SHA256_H1, h1, sizeof h1);
        writer.PutRaw(TAG_SHA256_SALT, salt, sizeof salt);
    } else {
        unsigned char salt[security::MD5_SALT_LEN];
        unsigned char h1[security::MD5_HASH_LEN];
        makeSalt(salt, sizeof salt);
        security::CalculateH1(h1, userAnsi.c_str(), passwordAnsi.c_str(), salt);
        writer.PutRaw(TAG_MD5_H1, h1, sizeof h1);
        writer.PutRaw(TAG_MD5_SALT, salt, sizeof salt);
    }
    _body.Clear();
    writer.AssignTo(_body);
    serverConnection->addNetTask(new SetPasswordTask(this, serverConnection->_userId, _body, user, sha256));
}

void AskNewPasswordDialog::requestComplete(core::RequestCallbackTask* task)
{
    core::RequestCallback::requestComplete(task);
    if (serverConnection)
        serverConnection->userPasswordChanged(adt::LongString(newPassword.value() ? newPassword.value() : ""));
    modalResult(1);
}

void AskNewPasswordDialog::requestError(core::RequestCallbackTask* task)
{
    core::globalAsyncErrors.add(task->failureText, task->failureDetail);
    core::RequestCallback::requestError(task);
}
