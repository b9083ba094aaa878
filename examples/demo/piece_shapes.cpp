// Lit solid shapes in linear fog: a teapot up front, a torus further back
// where the fog has eaten more of it.
#include "Demo.h"

namespace {

void Setup(Vorn::Engine3D&, Demo::Context& context)
{
    context.report.push_back("shapes: teapot and torus under light 0, linear fog from 6 to 22");
}

void Draw(Vorn::Engine3D& renderer, Demo::Context& context, int frame)
{
    // The fog takes the background colour so far things fade into it.
    float fog[4] = {renderer.backGroundR / 255.0f, renderer.backGroundG / 255.0f,
                    renderer.backGroundB / 255.0f, 1.0f};
    renderer.FogFunc(Vorn::FOG_MODE, Vorn::FOG_LINEAR);
    renderer.FogFunc(Vorn::FOG_START, 6.0f);
    renderer.FogFunc(Vorn::FOG_END, 22.0f);
    renderer.FogFunc(Vorn::FOG_COLOR, fog);
    renderer.Enable(Vorn::STATE_FOG);

    // Set after View: the light is placed in the world.
    Vorn::Light sun(0, 1);
    float fromUpperRight[3] = {1.0f, 1.5f, 1.0f};
    float ambient[4] = {0.15f, 0.15f, 0.2f, 1.0f};
    sun.Position(fromUpperRight);
    sun.Ambient(ambient);
    renderer.Light(sun.Get());

    Vorn::Materiel copper;
    float copperDiffuse[4] = {0.9f, 0.5f, 0.25f, 1.0f};
    float shine[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    copper.Diffuse(copperDiffuse);
    copper.Ambient(copperDiffuse);
    copper.Specular(shine);
    copper.Power(40.0f);
    renderer.Materiel(copper.Set());
    renderer.PushMatrix();
    renderer.Translatef(-3.4f, 1.9f, 0.0f);
    Demo::ExpectDrawn(renderer, context);
    renderer.Rotatef(0.4f + 0.05f * frame, 0.0f, 1.0f, 0.0f);
    renderer.Teapot(0.8f);
    renderer.PopMatrix();

    Vorn::Materiel jade;
    float jadeDiffuse[4] = {0.3f, 0.8f, 0.6f, 1.0f};
    jade.Diffuse(jadeDiffuse);
    jade.Ambient(jadeDiffuse);
    jade.Specular(shine);
    jade.Power(20.0f);
    renderer.Materiel(jade.Set());
    renderer.PushMatrix();
    renderer.Translatef(-2.0f, 2.4f, -8.0f);
    renderer.Rotatef(1.1f, 1.0f, 0.0f, 0.0f);
    renderer.Torus(0.35f, 1.1f, 24, 48);
    renderer.PopMatrix();

    // Leave the next pieces unlit and clear.
    renderer.Disable(Vorn::STATE_LIGHTING);
    renderer.Disable(Vorn::STATE_FOG);
}

Demo::Register piece({"shapes", 30, Setup, Draw, nullptr, nullptr});

} // namespace
