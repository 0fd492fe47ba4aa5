#include "thinclient/core/datamodel_services.h"

namespace dm {

ParamValue::ParamValue(const ParamValue& other) : isNull(other.isNull), number(other.number), text(other.text)
{
    binary.Assign(other.binary.Data(), other.binary.Size());
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    if (this != &other) {
        isNull = other.isNull;
        number = other.number;
        text = other.text;
        binary.Assign(other.binary.Data(), other.binary.Size());
    }
    return *this;
}

bool ParamValue::equals(const ParamValue& other) const
{
    return isNull == other.isNull && number == other.number && text.Equals(other.text) &&
           adt::MemoryBuffer::IsEquals(binary, other.binary);
}

bool Parameter::isEqual(const Parameter& other) const
{
    if (values.count() != other.values.count())
        return false;
    for (size_t i = 0; i < values.count(); ++i) {
        if (!values[i].equals(other.values[i]))
            return false;
    }
    return true;
}

Parameter* ParametersList::findParam(int id) const
{
    for (const adt::SharedPtr<Parameter>& parameter : items) {
        if (parameter && parameter->id == id)
            return parameter.get();
    }
    return nullptr;
}

Parameter* RetrievalParameterList::findParam(int id) const
{
    for (const RetrievalParameter& item : items) {
        if (item.parameter && item.parameter->id == id)
            return item.parameter.get();
    }
    return nullptr;
}

RetrievalParameter* RetrievalParameterList::findItem(int id)
{
    for (RetrievalParameter& item : items) {
        if (item.parameter && item.parameter->id == id)
            return &item;
    }
    return nullptr;
}

void DatasourceListener::datasourceChanged(Datasource&) {}

void DatasourceListener::fieldChanged(Datasource&, int) {}

void Datasource::addListener(DatasourceListener* listener) { _listeners.pushBack(listener); }

void Datasource::removeListener(DatasourceListener* listener)
{
    for (size_t i = _listeners.count(); i-- > 0;) {
        if (_listeners[i] == listener)
            _listeners.deleteAt(i);
    }
}

// A listener may remove itself while it is told, so the list is copied first.
void Datasource::notifyChanged()
{
    adt::Array<DatasourceListener*> listeners = _listeners;
    for (DatasourceListener* listener : listeners)
        listener->datasourceChanged(*this);
}

void Datasource::notifyField(int id)
{
    adt::Array<DatasourceListener*> listeners = _listeners;
    for (DatasourceListener* listener : listeners)
        listener->fieldChanged(*this, id);
}

void RootDatasource::notifyFieldChanged(int id)
{
    ++changeCount;
    if (destroying || notificationsHeld > 0)
        return;
    notifyField(id);
}

void RetrievalDatasource::notifyParentChanged()
{
    ++changeCount;
    if (destroying || detached)
        return;
    notifyChanged();
}

bool GenericTableDatasource::getRetrieval(adt::SharedPtr<Retrieval>& out) const
{
    out = retrieval;
    return bool(retrieval);
}

} // namespace dm
