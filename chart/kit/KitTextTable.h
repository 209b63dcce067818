#pragma once
// Values kept per (text, font) for the texts a chart draws again at every
// paint: one array with open addressing, looked up with the caller's text
// as it is (no key is built and no string copied on a hit), the entry's
// hash, font and text compared in one place. When full it keeps what was
// asked for since it last filled and drops the rest, so that texts which
// change at every tick (a legend's value, the price box) do not push out
// the steady ones (axis labels, legend titles).
#include "KitTypes.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kit {

// The hash of a text in a font (family, size and weight; not the colour).
std::size_t textKeyHash(QStringView text, const Font& f);

template <class Value, std::size_t Limit>
class TextTable {
public:
    // The value for (text, f); on a miss make(text, f) gives it. The
    // reference stays valid until the next call.
    template <class Make>
    Value& find(QStringView text, const Font& f, Make&& make)
    {
        const std::size_t hash = textKeyHash(text, f);
        if (!slots_.empty()) {
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = hash & mask; slots_[i].value; i = (i + 1) & mask) {
                Entry& e = slots_[i];
                if (e.hash == hash && e.sizePt == f.sizePt && e.bold == f.bold && e.text == text
                    && e.family == f.family) {
                    e.used = true;
                    return *e.value;
                }
            }
        }
        if (count_ >= Limit)
            purge();
        if ((count_ + 1) * 2 > slots_.size())
            rehash(slots_.empty() ? kFirstSlots : slots_.size() * 2);
        Entry e;
        e.hash = hash;
        e.text = text.toString();
        e.family = f.family;
        e.sizePt = f.sizePt;
        e.bold = f.bold;
        e.used = true;
        e.value.emplace(make(QStringView(e.text), f));
        ++count_;
        return *place(std::move(e)).value;
    }

    std::size_t size() const { return count_; }

private:
    static constexpr std::size_t kFirstSlots = 64;
    struct Entry {
        std::size_t hash = 0;
        QString text;
        QString family;
        int sizePt = 0;
        bool bold = false;
        bool used = false; // asked for since the table last filled
        // Empty in a free slot (no value is made for free slots).
        std::optional<Value> value;
    };

    Entry& place(Entry&& e)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = e.hash & mask;
        while (slots_[i].value)
            i = (i + 1) & mask;
        slots_[i] = std::move(e);
        return slots_[i];
    }

    void rehash(std::size_t size)
    {
        std::vector<Entry> old(size);
        old.swap(slots_);
        for (Entry& e : old)
            if (e.value)
                place(std::move(e));
    }

    // Full: the entries asked for since the last time stay, the others go.
    // When nearly all were asked for, all go (the table starts over).
    void purge()
    {
        std::vector<Entry> old(slots_.size());
        old.swap(slots_);
        std::size_t kept = 0;
        for (Entry& e : old)
            kept += e.value && e.used;
        count_ = 0;
        if (kept * 4 > Limit * 3)
            return;
        for (Entry& e : old) {
            if (e.value && e.used) {
                e.used = false;
                place(std::move(e));
                ++count_;
            }
        }
    }

    std::vector<Entry> slots_; // a power of two long, at most half filled
    std::size_t count_ = 0;
};

} // namespace kit
