-- Where the sample's scene puts things, in design points (origin bottom left) and colours.
return {
    group = 100,
    background = {colour = {24, 40, 64}},
    floor = {x = 0, y = 0, width = 1280, height = 140, colour = {70, 130, 60}},
    -- The clipped panel: its stencil rectangle, and the colour layer reaching `margin` past it.
    panel = {x = 760, y = 260, width = 440, height = 300, margin = 60, colour = {210, 110, 40}},
    -- The title label in the middle of the panel: white, outlined in dark brown.
    title = {text = "", size = 72, colour = {255, 255, 255}, outline = {60, 25, 10}, outlineSize = 4, tag = 7},
    shake = {seconds = 0.5, strength = 12},
    -- The sheet of the hero's animation and of the score's digits (tools/demo_sheet makes it).
    sheet = "sheets/demo.zsprite",
    -- The hero: 64 x 64 frames shown twice as large, centred here.
    hero = {x = 320, y = 340, scale = 2, animation = "hero"},
    -- The score: digits "num_0" ... "num_9", 16 x 24, shown three times as large from its left
    -- edge, its middle at this height.
    score = {x = 40, y = 660, scale = 3, prefix = "num_", align = 4},
    levelFile = "data/level.json",
    -- The cube under the 2D layer: its centre in the world (the main camera at the origin
    -- looks along +z), its tilt about the x axis in degrees, its turn about the vertical axis
    -- each frame, and its colour.
    cube = {x = -0.8, y = 1.0, z = 6, tilt = 20, degreesPerTurn = 1.5, colour = {120, 220, 240}},
}
