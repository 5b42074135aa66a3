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
    levelFile = "data/level.json",
}
