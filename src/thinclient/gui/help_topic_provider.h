// The interface of the widgets that provide context help topics; the main
// window keeps a plain instance as its default provider.
#pragma once

namespace gui {

class HelpTopicProvider {
public:
    // True for the plain provider; implementers that supply selection
    // keywords of their own answer false.
    virtual bool isDefaultProvider() { return true; }
};

} // namespace gui
