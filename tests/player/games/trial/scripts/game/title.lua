-- The title screen: a colour layer over the whole screen, the game's name and the run count
-- in the game's own font, drawn through the game scene's render group 100.
local layout = require "game.layout"

local title = {}

local function colour(c) return {r = c[1], g = c[2], b = c[3], a = 255} end

function title.label(text, style)
    local label = ui.Label:createWithSystemFont(text, "", style.size)
    label:setAnchorPoint({x = 0, y = 0})
    label:setPosition(style.x, style.y)
    label:setTextColor(colour(style.colour))
    return label
end

function title.show(game, size, runs)
    local t = layout.title
    local root = ui.Node:create()
    root:setContentSize(size)
    game:addToRenderGroup(root, 100)
    root:addChild(ui.LayerColor:create(colour(t.background), size.width, size.height), 0)
    root:addChild(title.label(t.heading.text, t.heading), 1)
    root:addChild(title.label("run " .. runs, t.runs), 1)
    title.root = root
end

function title.hide()
    title.root:setVisible(false)
end

return title
