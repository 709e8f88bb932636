// listener_set.h -- several listeners of one walk, heard as one: the
// fingerings, the picture and the notation of a request listen to the same
// conversion.
#pragma once

#include <algorithm>
#include <vector>

#include "conversion/listener.h"

class listenerSet : public conversionListener {
public:
    void add(conversionListener* l) {
        if (l) all_.push_back(l);
    }
    // The set to hand to a conversion, or nullptr when nobody listens.
    conversionListener* any() { return all_.empty() ? nullptr : this; }

    bool wantsEvents() const override {
        return std::any_of(all_.begin(), all_.end(), [](const conversionListener* l) { return l->wantsEvents(); });
    }
    void chord(const chordPlayed& c) override {
        for (conversionListener* l : all_) l->chord(c);
    }
    void event(const eventWritten& e) override {
        for (conversionListener* l : all_)
            if (l->wantsEvents()) l->event(e);
    }
    void section(const sectionPlayed& s) override {
        for (conversionListener* l : all_) l->section(s);
    }
    void warning(const chartWarning& w) override {
        for (conversionListener* l : all_) l->warning(w);
    }
    size_t warningsWanted() const override {
        size_t most = 0;
        for (const conversionListener* l : all_) most = std::max(most, l->warningsWanted());
        return most;
    }
    void moreWarnings(size_t count) override {
        for (conversionListener* l : all_) l->moreWarnings(count);
    }
    bool wantsChords() const override {
        return std::any_of(all_.begin(), all_.end(), [](const conversionListener* l) { return l->wantsChords(); });
    }
    bool keepOutput() override {
        return std::all_of(all_.begin(), all_.end(), [](conversionListener* l) { return l->keepOutput(); });
    }

private:
    std::vector<conversionListener*> all_;
};
