#pragma once
// The ordered components of a game object: a vector of pointers that keeps its first few
// entries inside the object, so a game object with a transform and a component or two costs
// no heap block for the list. Reads like a std::vector (and converts to one).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace engine {

class Component;

class ComponentList {
public:
    using value_type = Component*;
    using size_type = std::size_t;
    using iterator = Component**;
    using const_iterator = Component* const*;

    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() {
        if (m_Data != m_Inline) delete[] m_Data;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    Component* operator[](size_t i) const { return m_Data[i]; }
    Component* front() const { return m_Data[0]; }
    Component* back() const { return m_Data[m_Size - 1]; }
    Component* const* data() const { return m_Data; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    // A copy as a std::vector (for code written against one).
    operator std::vector<Component*>() const {  // NOLINT: implicit like the vector it stands for
        return std::vector<Component*>(begin(), end());
    }

    void push_back(Component* c) {
        if (m_Size == m_Capacity) Grow();
        m_Data[m_Size++] = c;
    }
    iterator erase(const_iterator pos) {
        const size_t i = static_cast<size_t>(pos - m_Data);
        std::copy(m_Data + i + 1, m_Data + m_Size, m_Data + i);
        --m_Size;
        return m_Data + i;
    }
    void clear() { m_Size = 0; }

private:
    static constexpr size_t kInline = 3;  // the transform and two components

    void Grow() {
        const size_t capacity = m_Capacity * 2;
        auto* bigger = new Component*[capacity];
        std::memcpy(bigger, m_Data, m_Size * sizeof(Component*));
        if (m_Data != m_Inline) delete[] m_Data;
        m_Data = bigger;
        m_Capacity = capacity;
    }

    Component* m_Inline[kInline] = {};
    Component** m_Data = m_Inline;
    size_t m_Size = 0;
    size_t m_Capacity = kInline;
};

}  // namespace engine
