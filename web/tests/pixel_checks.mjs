// Runs in the page (pass it to a tab's evaluate): how many RGBA values of the canvas
// differ from the desktop's frame drawn in whole blocks of 5 x 6 pixels, and of the
// page's own screenshot from the desktop's. Self-contained, as evaluate needs: it
// only reads its arguments (PNG data addresses) and the page.
export async function differingFromDesktop([nativeShot, nativeFrame]) {
  const pixels = async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
  };
  const differ = (x, y, at) => {
    if (x.width * at[0] !== y.width || x.height * at[1] !== y.height)
      return `sizes ${x.width} x ${x.height} and ${y.width} x ${y.height}`;
    let count = 0;
    for (let row = 0; row < y.height; row++)
      for (let column = 0; column < y.width; column++)
        for (let k = 0; k < 4; k++)
          if (x.data[(Math.floor(row / at[1]) * x.width + Math.floor(column / at[0])) * 4 + k] !==
              y.data[(row * y.width + column) * 4 + k]) count++;
    return count;
  };
  const screen = document.getElementById('screen');
  const canvas = { width: screen.width, height: screen.height,
                   data: screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data };
  return { canvas: differ(await pixels(nativeFrame), canvas, [5, 6]),
           screenshot: differ(await pixels(nativeShot), await pixels(window.quib.reports.screenshot), [1, 1]) };
}
