// Handing items on a fixed number of items late.
#pragma once

// Gives each item pushed to take only once N more have arrived (or at drain), in the order they
// came. The point is the delay: whatever was asked for an item when it arrived (its memory,
// prefetched) has had time to come by the time the item is taken. Holds at most N items.
template <typename Item, int N> class LateQueue {
public:
    template <typename Take> void push(Item item, Take take) {
        if (count_ < N) {
            items_[(oldest_ + count_++) % N] = item;
            return;
        }
        take(items_[oldest_]);
        items_[oldest_] = item;
        oldest_ = (oldest_ + 1) % N;
    }

    // Takes every item still held, oldest first.
    template <typename Take> void drain(Take take) {
        for (; count_ > 0; --count_) {
            take(items_[oldest_]);
            oldest_ = (oldest_ + 1) % N;
        }
    }

private:
    Item items_[N]{};
    int oldest_ = 0;
    int count_ = 0;
};
