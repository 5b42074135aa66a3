-- Where the trial game puts things. 2D: design points (1280 x 720, origin at the bottom left);
-- 3D: world units. The test of its screenshots works its expected pixels out from these
-- numbers, written down again there.
return {
    title = {
        background = {40, 24, 72},
        heading = {text = "Zorv Quest", size = 72, x = 100, y = 420, colour = {255, 255, 255}},
        runs = {size = 36, x = 100, y = 340, colour = {250, 220, 90}},
        seconds = 0.5,  -- the title shows for half a second (30 frames)
    },
    hud = {size = 36, x = 40, y = 640, colour = {255, 255, 255}},
    camera = {position = {0, 1.5, -6}, angles = {10, 0, 0}, fov = 60, near = 0.3, far = 100,
              background = {0.55, 0.7, 0.9}},
    cube = {position = {-1.3, 0.5, 0}, angles = {0, 30, 0}, colour = {0.9, 0.2, 0.15}},
    sphere = {position = {1.3, 0.6, 0.2}, scale = 1.2, colour = {0.2, 0.8, 0.3}},
    floor = {colour = {0.5, 0.5, 0.55}},
    lamp = {position = {-30, 50, -40}, colour = {1, 1, 0.9}, intensity = 1},
    save = "trial-save.txt",
}
