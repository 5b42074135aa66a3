-- A cube in the 3D scene, seen through the 2D layer where nothing is drawn over it: the main
-- camera clears to the sky's colour, and a Lua-scripted component turns the cube about the
-- vertical axis every frame. The test of the run's screenshot works out the cube's outline
-- from the numbers in layout.cube and the turns counted here.
local layout = require "game.layout"

local cube = {turns = 0}

function cube.build()
    local c = layout.cube
    local camera = Camera.main
    local sky = layout.background.colour
    camera.backgroundColor = Color.New(sky[1] / 255, sky[2] / 255, sky[3] / 255, 1)

    local go = camera.gameObject:CreatePrimitive(3)
    go.name = "Cube"
    -- Built inactive: its functions must be in place before the component starts running.
    go:SetActive(false)
    local t = go.transform
    t.position = Vector3.New(c.x, c.y, c.z)
    t:RotateAround(Vector3.New(1, 0, 0), c.tilt)
    local material = Material.New(Shader.Find("zvn/Alpha-UVOffset"))
    material:SetColor("_Color", Color.New(c.colour[1] / 255, c.colour[2] / 255, c.colour[3] / 255, 1))
    go:GetComponent("Renderer").material = material

    local up = Vector3.New(0, 1, 0)
    go:AddComponent("LuaBehaviour"):SetScript({
        Update = function()
            cube.turns = cube.turns + 1
            t:RotateAround(up, c.degreesPerTurn)
        end,
    })
    go:SetActive(true)
end

return cube
