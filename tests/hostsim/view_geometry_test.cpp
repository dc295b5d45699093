// The view's reading of the kept .ac lines and its projection, from real file text through the
// real reader: every line-end convention reads the same, odd rows leave out only what they
// break, placements compose down the tree, and the projection clips, hides, highlights and
// keeps its bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hostsim/ac_format.h"
#include "hostsim/scene.h"
#include "hostsim/view_geometry.h"
#include "hostsim/view_projection.h"

namespace {

using hostsim::view::Shape;

// The file's objects' kept lines, the world first.
std::vector<hostsim::AcObject> read_objects(const std::string &text) {
    // Reads the text as a whole file. Any error or warning fails the calling test, so every test
    // text must read cleanly, including texts whose odd rows only the view rejects.
    hostsim::AcReadResult result = hostsim::ac_read_text(text, "test.ac");
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(result.warnings.empty());
    return result.file.objects;
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    // The search resumes after the inserted text, so a replacement that contains the searched
    // text, like "\r\n" for "\n", is not replaced again: for a hit at 5 the next search starts at
    // 7.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text mixes number forms (+1.5e1, .5), puts blank lines inside the vertex and ref rows, and
// has a rot row with wide spaces. The first column of a ref row is the vertex index, so the refs
// read as 0, 1, 2.
const char *const kTriangle =
    "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"t\"\n"
    "loc 1 2 3\nrot 0 0 1  0 1 0  -1 0 0\nnumvert 3\n\n0 0 0\n+1.5e1 0 0\n"
    "\n0 -2 .5\nnumsurf 1\nSURF 0x20\nmat 2\nrefs 3\n0 0 0\n\n1 1 0\n2 0 1\nkids 0\n";

TEST(ViewGeometry, EveryLineEndReadsTheSameShape) {
    for (const char *line_end : {"\n", "\r\n", "\r"}) {
        // Only CRLF has a second character; a lone "\r" is CR, anything else LF.
        SCOPED_TRACE(testing::Message() << "line end "
                                        << (line_end[1]           ? "CRLF"
                                            : line_end[0] == '\r' ? "CR"
                                                                  : "LF"));
        std::vector<hostsim::AcObject> objects = read_objects(replace_all(kTriangle, "\n", line_end));
        ASSERT_EQ(objects.size(), 2U);
        Shape shape;
        ASSERT_TRUE(hostsim::view::read_shape(objects[1].file_lines, shape));
        // +1.5e1 reads as 15 and .5 as 0.5; the blank lines add no vertices.
        EXPECT_EQ(shape.vertices, (std::vector<float>{0, 0, 0, 15, 0, 0, 0, -2, 0.5F}));
        EXPECT_EQ(shape.loc[0], 1);
        EXPECT_EQ(shape.loc[2], 3);
        // rot is kept row by row: the first row 0 0 1 gives rot[2] = 1, and the third row's -1
        // lands at rot[6].
        EXPECT_EQ(shape.rot[2], 1);
        EXPECT_EQ(shape.rot[6], -1);
        ASSERT_EQ(shape.surfaces.size(), 1U);
        EXPECT_EQ(shape.surfaces[0].material, 2U);
        EXPECT_EQ(shape.refs, (std::vector<std::uint32_t>{0, 1, 2}));
        // The world has no geometry at all.
        EXPECT_FALSE(hostsim::view::read_shape(objects[0].file_lines, shape));
    }
}

TEST(ViewGeometry, OddRowsLeaveOutOnlyWhatTheyBreak) {
    struct Case {
        const char *what;
        const char *surfaces;  // after a numvert of four good vertices and one at infinity
        std::vector<std::uint32_t> refs;
    };
    // In each case only the bad surface is dropped. 9 is past the five vertices; 4 is the vertex
    // at 1e300, which overflows a float; a single reference makes no surface; -1 is negative. refs
    // holds only the kept surfaces' indices.
    const std::vector<Case> cases = {
        {"a reference past the vertices",
         "numsurf 2\nSURF 0x10\nrefs 3\n0 0 0\n1 0 0\n9 0 0\n"
         "SURF 0x10\nrefs 3\n1 0 0\n2 0 0\n3 0 0\n",
         {1, 2, 3}},
        {"a reference to a vertex at infinity",
         "numsurf 2\nSURF 0x10\nrefs 3\n0 0 0\n4 0 0\n1 0 0\n"
         "SURF 0x10\nrefs 2\n0 0 0\n1 0 0\n",
         {0, 1}},
        {"a surface of one reference", "numsurf 1\nSURF 0x10\nrefs 1\n0 0 0\n", {}},
        {"a negative reference", "numsurf 1\nSURF 0x10\nrefs 3\n0 0 0\n-1 0 0\n2 0 0\n", {}},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.what);
        std::string text = std::string("AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nloc x y z\nrot 1 0\n"
                                       "numvert 5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 1e300 0\n") +
                           one.surfaces + "kids 0\n";
        // The reader takes "loc x y z" and "rot 1 0" without warnings; only the view rejects them.
        std::vector<hostsim::AcObject> objects = read_objects(text);
        Shape shape;
        ASSERT_TRUE(hostsim::view::read_shape(objects[1].file_lines, shape));
        EXPECT_EQ(shape.refs, one.refs);
        EXPECT_EQ(shape.surfaces.size(), one.refs.empty() ? 0U : 1U);
        // Unreadable loc and rot lines leave the identity placement.
        EXPECT_EQ(shape.loc[0], 0);
        EXPECT_EQ(shape.rot[0], 1);
        EXPECT_EQ(shape.rot[4], 1);
    }
}

TEST(ViewGeometry, MaterialsKeepTheirIndices) {
    // The header line yields no colour, so four lines give three materials, indices 0 to 2.
    std::vector<hostsim::view::Colour> colours = hostsim::view::read_materials({
        "AC3Db\n",
        "MATERIAL \"a rgb 9 9 9\" rgb 1 0.5 0  amb 0 0 0\n",
        "MATERIAL \"no colour\" amb 0.2 0.2 0.2\n",
        "MATERIAL \"blue\" rgb 0 0 1\r\n",
    });
    ASSERT_EQ(colours.size(), 3U);
    // The rgb inside the quoted name is ignored; the colour comes from the rgb after the name, 1
    // 0.5 0.
    EXPECT_EQ(colours[0].red, 1);
    EXPECT_EQ(colours[0].green, 0.5F);
    // A material without rgb keeps the default colour and still takes its index, so later indices
    // do not shift.
    EXPECT_EQ(colours[1].red, hostsim::view::Colour().red);
    // The CRLF ending does not spoil the last value.
    EXPECT_EQ(colours[2].blue, 1);
}

// A scene of a group g holding a unit square p in the plane z = 0, read from text.
struct SquareScene {
    hostsim::Scene scene;
    hostsim::SceneObject *group;
    hostsim::SceneObject *square;
    // Each object's first kept line is its placement. The square's vertices span 0..1 in x and y
    // and form one surface of four refs.
    SquareScene(const std::string &group_lines, const std::string &square_lines) {
        group = scene.add_object(scene.world(), "g", hostsim::kTypeGroup);
        square = scene.add_object(group, "p", hostsim::kTypePoly);
        group->file_lines = {group_lines};
        square->file_lines = {square_lines, "numvert 4\n", "0 0 0\n",     "1 0 0\n",  "1 1 0\n",
                              "0 1 0\n",    "numsurf 1\n", "SURF 0x10\n", "refs 4\n", "0 0 0\n",
                              "1 0 0\n",    "2 0 0\n",     "3 0 0\n"};
    }
};

// A 400 by 400 view, so the centre of the view is at 200, 200.
hostsim::view::Camera camera_looking_at(double x, double y, double z, double distance, double pitch = 0) {
    hostsim::view::Camera camera;
    camera.pitch = pitch;
    camera.target[0] = x;
    camera.target[1] = y;
    camera.target[2] = z;
    camera.distance = distance;
    camera.width = 400;
    camera.height = 400;
    return camera;
}

TEST(ViewProjection, PlacementsComposeDownTheTree) {
    // The group's loc 10 0 0 and the square's loc 0 5 0 add up: the square covers x 10..11 and y
    // 5..6, centred at 10.5, 5.5.
    SquareScene scene("loc 10 0 0\n", "loc 0 5 0\n");
    hostsim::view::ShapeCache cache;
    std::optional<hostsim::view::Bounds> bounds = hostsim::view::scene_bounds(scene.scene, cache);
    ASSERT_TRUE(bounds);
    EXPECT_DOUBLE_EQ(bounds->centre[0], 10.5);
    EXPECT_DOUBLE_EQ(bounds->centre[1], 5.5);
    // Looking straight at its middle from the front, the square is drawn around the view's centre.
    hostsim::view::Frame frame =
        hostsim::view::project_scene(scene.scene, cache, camera_looking_at(10.5, 5.5, 0, 10), 100);
    ASSERT_EQ(frame.items.size(), 1U);
    const hostsim::view::Item &item = frame.items[0];
    EXPECT_EQ(item.object, scene.square->id);
    ASSERT_EQ(item.point_count, 4U);
    double sum_x = 0;
    double sum_y = 0;
    // points holds x, y pairs starting at first_point. The mean of the four corners must land on
    // the view's centre within 0.01.
    for (std::uint32_t i = 0; i < 4; ++i) {
        sum_x += frame.points[item.first_point + 2 * i];
        sum_y += frame.points[item.first_point + 2 * i + 1];
    }
    EXPECT_NEAR(sum_x / 4, 200, 0.01);
    EXPECT_NEAR(sum_y / 4, 200, 0.01);
}

TEST(ViewProjection, HiddenGroupsHideAndSelectedGroupsHighlightTheirContents) {
    SquareScene scene("loc 0 0 0\n", "loc 0 0 0\n");
    hostsim::view::ShapeCache cache;
    const hostsim::view::Camera camera = camera_looking_at(0.5, 0.5, 0, 5);
    // Only the group is selected, yet the square's item must come out marked selected.
    scene.scene.selection().add(scene.group);
    hostsim::view::Frame frame = hostsim::view::project_scene(scene.scene, cache, camera, 100);
    ASSERT_EQ(frame.items.size(), 1U);
    EXPECT_TRUE(frame.items[0].selected);
    // Hiding the group drops the square from the frame and leaves the scene without bounds.
    scene.group->state->visible = false;
    frame = hostsim::view::project_scene(scene.scene, cache, camera, 100);
    EXPECT_TRUE(frame.items.empty());
    EXPECT_FALSE(hostsim::view::scene_bounds(scene.scene, cache));
}

TEST(ViewProjection, TheNearPlaneClipsWhatCrossesIt) {
    // The square lies flat (x 0..1, z -1..0); the camera stands just above it, looking along it
    // towards -z from z -0.4: the part of the square behind the camera is cut off, the rest drawn.
    SquareScene scene("loc 0 0 0\n", "rot 1 0 0  0 0 1  0 -1 0\n");
    hostsim::view::ShapeCache cache;
    hostsim::view::Frame frame =
        hostsim::view::project_scene(scene.scene, cache, camera_looking_at(0.5, 0, -0.9, 0.5, 0.1), 100);
    ASSERT_EQ(frame.items.size(), 1U);
    // The clipped surface still counts as in view.
    EXPECT_EQ(frame.surfaces_in_view, 1U);
    // Finite points show that the part behind the camera was cut off before projection.
    for (float value : frame.points)
        EXPECT_TRUE(std::isfinite(value));
}

TEST(ViewProjection, TheCacheReadsAnObjectAgainWhenItsLinesChange) {
    SquareScene scene("loc 0 0 0\n", "loc 0 0 0\n");
    hostsim::view::ShapeCache cache;
    // The first call reads the lines and fills the cache.
    ASSERT_NE(cache.shape_of(*scene.square), nullptr);
    // New lines force a re-read: the new shape has loc 1 and no vertices.
    scene.square->file_lines = {"loc 1 1 1\n"};
    const Shape *moved = cache.shape_of(*scene.square);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->loc[0], 1);
    EXPECT_TRUE(moved->vertices.empty());
    // With no lines there is no shape at all.
    scene.square->file_lines.clear();
    EXPECT_EQ(cache.shape_of(*scene.square), nullptr);
}

}  // namespace
