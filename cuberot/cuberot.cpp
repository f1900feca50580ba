// A wireframe cube turned 0.1 radian about an axis through its centre, or moved 3 pixels, per key;
// each picture drawn on the hidden page first.
#include "cuberot.h"

#include "common.h"

namespace {

// "Для выхода в DOS нажмите ПРОБЕЛ" (to exit to DOS press SPACE), code page 866.
const char exitmessage[] =
    "\x84\xAB\xEF \xA2\xEB\xE5\xAE\xA4\xA0 \xA2 DOS \xAD\xA0\xA6\xAC\xA8\xE2\xA5 "
    "\x8F\x90\x8E\x81\x85\x8B\r";

void edge(const CubeModel& cube, int from, int to) {
    line(cube.vertices[from].x, cube.vertices[from].y, cube.vertices[to].x, cube.vertices[to].y);
}

}  // namespace

void drawcube(const CubeModel& cube) {
    // The face z = 150 where the box outline has its front, the face z = 50 as its back.
    edge(cube, 0, 1);
    edge(cube, 2, 3);
    edge(cube, 0, 2);
    edge(cube, 1, 3);
    edge(cube, 4, 5);
    edge(cube, 6, 7);
    edge(cube, 4, 6);
    edge(cube, 5, 7);
    edge(cube, 0, 4);
    edge(cube, 1, 5);
    edge(cube, 2, 6);
    edge(cube, 3, 7);
}

int cuberot() {
    startgraphics("C:GFX5DRV");
    clearviewport();
    CubeModel cube = startingcube;
    setcolor(12);
    drawcube(cube);
    int16_t page = 0;
    for (;;) {
        showmessage(exitmessage);
        const CubeCenter center = cubecenter(cube);
        const signed char key = static_cast<signed char>(getch());
        if (key == 32) {
            break;
        }
        // An arrow's leading 0 falls through to the redraw; its second byte acts.
        if (key == 72) {
            rotatecube(cube, CubeAxis::x, center);
        } else if (key == 77) {
            rotatecube(cube, CubeAxis::z, center);
        } else if (key == 75) {
            rotatecube(cube, CubeAxis::y, center);
        } else if (key == 97) {
            movecube(cube, -3, 0);
        } else if (key == 115) {
            movecube(cube, 3, 0);
        } else if (key == 119) {
            movecube(cube, 0, -3);
        } else if (key == 122) {
            movecube(cube, 0, 3);
        }
        page = static_cast<int16_t>(page == 0 ? 1 : 0);
        setactivepage(page);
        clearviewport();
        setcolor(10);
        drawcube(cube);
        setvisualpage(page);
    }
    closegraph();
    return 0;
}
