// The script object "Decimal": exact decimal numbers for money and other
// quantities that doubles would round.
#pragma once

#include "adt/adt_decimal.h"
#include "thinclient/js/dukcpp.h"

class ScriptableDecimal : public ScriptableObject {
public:
    ScriptableDecimal() = default;
    explicit ScriptableDecimal(const adt::Decimal& v) { value = v; }

    void initScriptClass(duk_context* ctx) override;
    bool toNumber(double& out) override;
    // Decimals belong to their proxies: the object dies with its proxy.
    void unlinkScriptObject() override;

    adt::Decimal value;

    // Shown when a script makes a decimal of NaN or undefined.
    static const char* errorTextNaN;
};

// Pushes the decimal's proxy (made on first use); returns 1.
int dukPushScriptableDecimal(duk_context* ctx, ScriptableDecimal* decimal);

// Defines the global "Decimal"; the script framework calls it for every
// context.
void initPkgDecimal(duk_context* ctx);
