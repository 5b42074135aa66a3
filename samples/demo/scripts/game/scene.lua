-- The sample game's 2D scene, built from the engine's classes. Everything is placed in design
-- points with the origin at the bottom left: the scene's UI camera, through which render
-- group 100 draws, looks at the middle of the screen. The test of the run's screenshot
-- computes its expected pixels from these numbers.
local layout = require "game.layout"
local cjson = require "cjson"

local scene = {}

local function colourLayer(c, x, y, w, h)
    local layer = ui.LayerColor:create({r = c[1], g = c[2], b = c[3], a = 255}, w, h)
    layer:setPosition(x, y)
    return layer
end

-- The level file comes from the package through the resource service, off the main thread.
local function loadLevel(root)
    ui.ResService:getInstance():loadFileAsync(layout.levelFile, function(bytes)
        local level = cjson.decode(bytes)
        log("trace: level", level.title, level.score)
        scene.level = level
        scene.panel:getChildByTag(layout.title.tag):setString(level.title)
        scene.score:setContentString(tostring(level.score))
    end)
end

-- A touch anywhere shakes the panel.
local function listenForTouches(root, panel)
    local listener = ui.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function(touch, event)
        local p = touch:getLocation()
        log("trace: touch at", math.floor(p.x), math.floor(p.y))
        panel:stopAllActions()
        panel:setPosition(layout.panel.x, layout.panel.y)
        log("trace: shake", tolua.type(panel:getChildByTag(layout.title.tag)))
        panel:runAction(scene.shake(layout.shake.seconds, layout.shake.strength))
        return true
    end, ui.EventListenerTouchOneByOne.EVENT_TOUCH_BEGAN)
    ui.Director:getInstance():getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, root)
end

function scene.shake(seconds, strength)
    return ui.Shake:create(seconds, strength)
end

-- The panel: a clipping node whose stencil is a rectangle, over a colour layer larger than
-- the rectangle (only its part inside shows), with the level's title in an outlined label.
local function makePanel()
    local p = layout.panel
    local stencil = ui.DrawNode:create()
    stencil:drawSolidRect({x = 0, y = 0}, {x = p.width, y = p.height}, {r = 1, g = 1, b = 1, a = 1})
    local panel = ui.ClippingNode:create(stencil)
    panel:setPosition(p.x, p.y)
    local m = p.margin
    panel:addChild(colourLayer(p.colour, -m, -m, p.width + 2 * m, p.height + 2 * m), 0)
    local t = layout.title
    local title = ui.Label:createWithSystemFont(t.text, "", t.size)
    title:setTextColor({r = t.colour[1], g = t.colour[2], b = t.colour[3], a = 255})
    title:enableOutline({r = t.outline[1], g = t.outline[2], b = t.outline[3], a = 255}, t.outlineSize)
    title:setPosition(p.width / 2, p.height / 2)
    panel:addChild(title, 1, t.tag)
    return panel
end

-- The hero: a UI sprite showing the sheet's first hero frame, animated by the sheet's
-- "hero" animation (four frames, half a second a round).
local function makeHero()
    local h = layout.hero
    local hero = ui.SpriteUI:createWithFile(layout.sheet, h.animation, function(sprite, ok)
        log("trace: hero frame", ok)
    end)
    hero:setPosition(h.x, h.y)
    hero:setScale(h.scale)
    local animate = ui.ResSpriteAnimate:create(layout.sheet, h.animation)
    log("trace: animation", tolua.type(animate:clone()), animate:getAnimName())
    hero:runAction(animate)
    return hero
end

-- The score: an art-font label whose glyphs are the sheet's digit frames.
local function makeScore()
    local s = layout.score
    local score = ui.LabelArtFont:createWithSpriteFile(layout.sheet)
    score:setFontPrefix(s.prefix)
    score:setAlignType(s.align)
    score:setPosition(s.x, s.y)
    score:setScale(s.scale)
    return score
end

function scene.build()
    local director = ui.Director:getInstance()
    local size = director:getVisibleSize()
    local game = ui.GameScene:create()
    game:getUICamera():setEyeXY(size.width / 2, size.height / 2)

    local root = ui.Node:create()
    root:setContentSize(size)
    game:addToRenderGroup(root, layout.group)

    -- The sky is the main camera's clear colour (game/cube.lua): the 3D scene shows through.
    local floor = layout.floor
    root:addChild(colourLayer(floor.colour, floor.x, floor.y, floor.width, floor.height), 1)

    local panel = makePanel()
    root:addChild(panel, 2)
    local hero = makeHero()
    root:addChild(hero, 3)
    local score = makeScore()
    root:addChild(score, 4)

    listenForTouches(root, panel)
    loadLevel(root)
    director:runWithScene(game)
    scene.game, scene.root, scene.panel, scene.hero, scene.score = game, root, panel, hero, score
    log("trace: scene", math.floor(size.width), math.floor(size.height))
end

return scene
