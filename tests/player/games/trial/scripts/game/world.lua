-- The 3D scene through module ZVNEngine: the level's main camera moved and turned, a cube, a
-- sphere and a floor in lit materials of their own colours, and a lamp far up to the left.
local layout = require "game.layout"

local world = {}

local function vec(v) return Vector3.New(v[1], v[2], v[3]) end

local function paint(object, c)
    local material = Material.New(Shader.Find("Diffuse"))
    material:SetColor("_Color", Color.New(c[1], c[2], c[3], 1))
    object:GetComponent("Renderer").material = material
end

function world.build()
    local c = layout.camera
    local camera = Camera.main
    camera.transform.position = vec(c.position)
    camera.transform.localEulerAngles = vec(c.angles)
    camera.fieldOfView = c.fov
    camera.nearClipPlane = c.near
    camera.farClipPlane = c.far
    camera.clearFlags = 2
    camera.backgroundColor = Color.New(c.background[1], c.background[2], c.background[3], 1)

    local maker = GameObject.New("maker")
    local cube = maker:CreatePrimitive(3)
    cube.transform.position = vec(layout.cube.position)
    cube.transform.localEulerAngles = vec(layout.cube.angles)
    paint(cube, layout.cube.colour)

    local sphere = maker:CreatePrimitive(0)
    sphere.transform.position = vec(layout.sphere.position)
    local s = layout.sphere.scale
    sphere.transform.localScale = Vector3.New(s, s, s)
    paint(sphere, layout.sphere.colour)

    local floor = maker:CreatePrimitive(4)
    paint(floor, layout.floor.colour)

    local lamp = GameObject.New("lamp")
    lamp.transform.position = vec(layout.lamp.position)
    local light = lamp:AddComponent("Light")
    local l = layout.lamp.colour
    light.color = Color.New(l[1], l[2], l[3], 1)
    light.intensity = layout.lamp.intensity

    local angles = camera.transform.localEulerAngles
    log("trial: scene 3d", tolua.type(light), string.format("%.4f", angles.x))
end

return world
