// The AIs of the kingdom map's acting objects (armies, ships, combats,
// knights). Each keeps a pointer back to the object it drives; the object
// owns it and runs it once per server tick through cServerResourceObject::TickAI.
#pragma once

class cServerResourceObject;

class cServerResourceAI
{
public:
    explicit cServerResourceAI(cServerResourceObject* owner) : m_pOwner(owner) {}
    virtual ~cServerResourceAI() = default;
    cServerResourceAI(const cServerResourceAI&) = delete;
    cServerResourceAI& operator=(const cServerResourceAI&) = delete;

    // One tick of the object's own behaviour.
    virtual void Tick() {}
    cServerResourceObject* GetOwner() const { return m_pOwner; }

private:
    cServerResourceObject* m_pOwner;
};
