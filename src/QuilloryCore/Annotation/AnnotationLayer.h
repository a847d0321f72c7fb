#pragma once

// What the ten layer kinds share: an identity. Every kind's constructor gives the new layer a
// fresh random id, which no later change of its fields alters; copies keep it, so a copy equals
// its original until a field changes, while layers made separately are never equal. The id sits in
// a private member rather than a const one so that layers stay assignable inside containers.

#include <QUuid>

class AnnotationLayer
{
public:
    const QUuid& id() const { return m_id; }

protected:
    AnnotationLayer() : m_id(QUuid::createUuid()) {}

private:
    QUuid m_id;
};
