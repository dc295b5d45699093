// A fresh layer table for each test, destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include "layers/layer_table.h"

template <typename Base = ::testing::Test> class FreshTableTest : public Base {
protected:
    void SetUp() override {
        table = get_instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override { destroy_instance(table); }

    LayerTable *table = nullptr;
};
